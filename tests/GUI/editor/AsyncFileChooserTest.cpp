/*
 * Tests the asynchronous file chooser. The first test checks how a requested start is turned into
 * one that exists. The second checks that a launcher set by the test gets the corrected request
 * and that only the first answer reaches the callback. The third checks that the zenity and
 * kdialog programs run in the process's working folder, with no WINDOWID, and get each start
 * folder as a single argument. That test puts scripts with those names first on PATH and restores
 * PATH through a scope guard.
 */
#include <gtest/gtest.h>

#include "GUI/editor/AsyncFileChooser.h"
#include "support/TestEnvironment.h"

#include <cstdlib>

using thud::test::onMessageThread;
using thud::test::TestEnvironment;

TEST (AsyncFileChooserTest, ARequestStartsInAFolderThatExists)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto base = TestEnvironment::getHome().getChildFile ("chooser-starts");
    const auto folder = base.getChildFile ("Kicks");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("old.wav").replaceWithText ("x"));

    struct Row
    {
        const char* what;
        juce::File wanted, start;
    };
    // An existing folder or a path inside one is kept as it is, even when the file does not exist.
    // A missing folder is replaced by the nearest folder that exists, and the file name is kept,
    // so "Documents/Export/Kick_C1.wav" becomes base/"Kick_C1.wav". An empty file gives the home
    // folder.
    const Row rows[] {
        { "a folder that exists", folder, folder },
        { "a file in one", folder.getChildFile ("old.wav"), folder.getChildFile ("old.wav") },
        { "a new name in one", folder.getChildFile ("New.wav"), folder.getChildFile ("New.wav") },
        { "a name in a folder that is gone", base.getChildFile ("Documents/Export/Kick_C1.wav"), base.getChildFile ("Kick_C1.wav") },
        { "a folder that is gone", base.getChildFile ("Samples/Deleted"), base },
        { "nothing", juce::File(), home },
    };

    for (const auto& row : rows)
        EXPECT_EQ (AsyncFileChooser::existingStart (row.wanted), row.start) << row.what;

    // Removes what the test created, so later tests start without it.
    base.deleteRecursively();
}

TEST (AsyncFileChooserTest, TheStandInHearsTheCorrectedStartAndOneAnswerCounts)
{
    // Because "no-such-folder" does not exist, the request should be moved to home/"Export.wav".
    const auto gone = TestEnvironment::getHome().getChildFile ("no-such-folder/Export.wav");
    int answers = 0;
    juce::File heard;

    TestEnvironment::runOnMessageThread ([&] {
        AsyncFileChooser chooser;
        AsyncFileChooser::Answer answer;
        // The launcher keeps both the request it receives and its answer, so the test can answer
        // later, as a real dialog would.
        chooser.setLauncher ([&] (const AsyncFileChooser::Request& r, AsyncFileChooser::Answer a) {
            heard = r.initialFileOrDirectory;
            answer = std::move (a);
        });

        chooser.launch ({ "Export", gone, "*.wav", juce::FileBrowserComponent::saveMode }, [&] (const juce::File&) { ++answers; });
        // The request the chooser stores is the corrected one, which is the same as the one the
        // launcher received.
        EXPECT_EQ (chooser.getLastRequest().initialFileOrDirectory, heard);
        EXPECT_TRUE (chooser.isOpen());
        // The answer is called twice. The second call must not reach the callback, and after the
        // answers the chooser reports that it is closed.
        answer (heard);
        answer (heard);
        EXPECT_FALSE (chooser.isOpen());
    });

    // Checked after the message thread work is done: the start was corrected to home, and the
    // callback ran only once.
    EXPECT_EQ (heard, TestEnvironment::getHome().getChildFile ("Export.wav"));
    EXPECT_EQ (answers, 1);
}

TEST (AsyncFileChooserTest, TheDesktopDialogLeavesTheWorkingFolderAndTheEnvironmentAsTheyWere)
{
    // Stand-ins for zenity and kdialog, first on PATH: each notes its name, working folder,
    // WINDOWID and arguments (one a line), waits for the test's word, then answers with
    // "chosen.wav" in the folder it was given.
    const auto home = TestEnvironment::getHome().getChildFile ("desktop-dialogs");
    // Everything the test creates lives below one folder in the test home, which is deleted at the
    // end.
    const auto programs = home.getChildFile ("bin");
    const auto log = home.getChildFile ("calls.log"), go = home.getChildFile ("go");
    ASSERT_TRUE (programs.createDirectory());
    // Each script waits for the "go" file, checking up to 1200 times at 0.05 s each, about 60
    // seconds. It turns a start that is neither a folder nor written with a trailing slash into
    // its parent folder, then prints "chosen.wav" there.
    const juce::String script = "#!/bin/sh\n"
                                "log='"
        + log.getFullPathName() + "'\n"
                                  "printf '%s|%s|%s\\n' \"$(basename \"$0\")\" \"$(pwd)\" \"${WINDOWID-unset}\" >> \"$log\"\n"
                                  "start=''\n"
                                  "for a in \"$@\"; do printf '  %s\\n' \"$a\" >> \"$log\"\n"
                                  "  case \"$a\" in --filename=*) start=\"${a#--filename=}\";; /*) start=\"$a\";; esac; done\n"
                                  "i=0; while [ ! -e '"
        + go.getFullPathName() + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                 "case \"$start\" in */) ;; *) [ -d \"$start\" ] || start=$(dirname \"$start\")/ ;; esac\n"
                                 "printf '%s/chosen.wav\\n' \"${start%/}\"\n";
    for (auto name : { "zenity", "kdialog" })
    {
        // The text is written with "\n" line endings and no byte-order mark, so the "#!/bin/sh"
        // line stays the first bytes of the file.
        ASSERT_TRUE (programs.getChildFile (name).replaceWithText (script, false, false, "\n"));
        ASSERT_TRUE (programs.getChildFile (name).setExecutePermission (true));
    }

    // Folders whose names a shell would take apart.
    const auto kicks = home.getChildFile ("Kicks $(touch pwned) -x"), exports = home.getChildFile ("Export; 'a' \"b\"");
    ASSERT_TRUE (kicks.createDirectory());
    ASSERT_TRUE (exports.createDirectory());

    // PATH and the session variable as they were, however the test ends.
    struct Restore
    {
        // PATH is captured when the guard is built, before the test changes it below.
        juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ~Restore()
        {
            ::setenv ("PATH", path.toRawUTF8(), 1);
            ::unsetenv ("KDE_FULL_SESSION");
        }
    } restore;
    // This is the working folder that every check below expects to find unchanged.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    ::setenv ("PATH", (programs.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);
    ::unsetenv ("WINDOWID");

    // Each pass sets KDE_FULL_SESSION to "true" only for kdialog, and the first logged line must
    // then name the program of that pass.
    for (const auto* program : { "zenity", "kdialog" })
    {
        SCOPED_TRACE (program);
        ::setenv ("KDE_FULL_SESSION", juce::String (program) == "kdialog" ? "true" : "false", 1);
        // With a fresh log and no "go" file, each pass sees only its own calls, and both scripts
        // block until released.
        log.deleteFile();
        go.deleteFile();

        // Two windows' dialogs open at once.
        juce::Array<juce::File> answers;
        // Both choosers are made and destroyed on the message thread, and both are live at the
        // same time.
        std::unique_ptr<AsyncFileChooser> first, second;
        TestEnvironment::runOnMessageThread ([&] {
            first = std::make_unique<AsyncFileChooser>();
            second = std::make_unique<AsyncFileChooser>();
            first->launch ({ "Loading a click file", kicks, "*.wav;*.aif", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                           [&] (const juce::File& f) { answers.add (f); });
            second->launch ({ "Export", exports.getChildFile ("Kick.wav"), "*.wav",
                              juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting },
                            [&] (const juce::File& f) { answers.add (f); });
            // Launching must not change the process's working folder, even briefly while the
            // programs start.
            EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
        });
        // Both start folders appear in the log before either script is released, so the two
        // dialogs really run at the same time.
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] {
            const auto calls = log.loadFileAsString();
            return calls.contains (kicks.getFullPathName()) && calls.contains (exports.getFullPathName());
        }));
        // Creating "go" releases both waiting scripts.
        ASSERT_TRUE (go.create());
        // answers is read only on the message thread, where the callbacks add to it.
        ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return answers.size() == 2; }); }));

        TestEnvironment::runOnMessageThread ([&] {
            EXPECT_TRUE (answers.contains (kicks.getChildFile ("chosen.wav")));
            EXPECT_TRUE (answers.contains (exports.getChildFile ("chosen.wav")));
            first.reset();
            second.reset();
        });

        // Each program ran where the process runs, with no window variable of ours, and got
        // each start folder as one argument.
        const auto calls = log.loadFileAsString();
        // The first logged line is name|working folder|WINDOWID, and "unset" there means the
        // variable was not passed.
        EXPECT_EQ (calls.upToFirstOccurrenceOf ("\n", false, false), juce::String (program) + "|" + workingFolder.getFullPathName() + "|unset");
        // zenity gets the folder as --filename= with a trailing slash, and kdialog gets the bare
        // path. Either way the folder name is one argument, with its spaces, quotes and "$( )"
        // intact.
        const auto startArgument = juce::String (program) == "zenity" ? "  --filename=" + kicks.getFullPathName() + "/" : "  " + kicks.getFullPathName();
        EXPECT_TRUE (juce::StringArray::fromLines (calls).contains (startArgument)) << calls;
        EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
        // The chooser must not have set WINDOWID in this process either.
        EXPECT_EQ (::getenv ("WINDOWID"), nullptr);
    }

    // No "pwned" file exists in either place, so the "$(touch pwned)" in the folder name was never
    // run by a shell.
    EXPECT_FALSE (home.getChildFile ("pwned").exists());
    EXPECT_FALSE (workingFolder.getChildFile ("pwned").exists());
    home.deleteRecursively();
}

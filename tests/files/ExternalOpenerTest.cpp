/*
 * Tests how files, folders and links are handed to an outside program. ExternalOpener takes a
 * launcher callback that receives the argument list, and RecordingLauncher supplies one that
 * captures each call. The last two tests start real child processes: one through
 * launchChildProcess, and one through a script set with setProgram whose exit code becomes a
 * report. Reports and watching belong to the message thread, so that test creates, drives and
 * destroys the opener there.
 */
#include "files/ExternalOpener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using thud::test::onMessageThread;
using thud::test::TestEnvironment;

namespace
{
struct RecordingLauncher
{
    // The lambda captures this, so the RecordingLauncher must outlive the opener it returns. Each
    // call is stored as its arguments joined by "|", and returning true tells the opener the
    // launch worked.
    ExternalOpener opener()
    {
        return ExternalOpener ([this] (const juce::StringArray& arguments) { calls.add (arguments.joinIntoString ("|")); return true; });
    }

    juce::StringArray calls;
};
}

TEST (ExternalOpenerTest, OpensOnlyExistingRegularFilesWithoutExecutePermissionAndFolders)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("opener");
    folder.deleteRecursively();
    folder.createDirectory();

    // The name starts with a dash and holds a semicolon and spaces. Passed as one argument, it can
    // be neither an option nor a command.
    const auto document = folder.getChildFile ("-notes; rm -rf x.txt");
    document.replaceWithText ("text");
    const auto program = folder.getChildFile ("program.sh");
    program.replaceWithText ("#!/bin/sh\n");
    program.setExecutePermission (true);
    const auto fifo = folder.getChildFile ("fifo");
    // A named pipe exists but is not a regular file, so openFile must refuse it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    RecordingLauncher launcher;
    const auto opener = launcher.opener();

    EXPECT_TRUE (opener.openFile (document));
    EXPECT_TRUE (opener.openFolder (folder));
    EXPECT_FALSE (opener.openFile (program));
    EXPECT_FALSE (opener.openFile (fifo));
    EXPECT_FALSE (opener.openFile (folder));
    EXPECT_FALSE (opener.openFile (folder.getChildFile ("missing.txt")));
    EXPECT_FALSE (opener.openFile ({}));
    EXPECT_FALSE (opener.openFolder (document));
    EXPECT_FALSE (opener.openFolder (folder.getChildFile ("missing")));
    EXPECT_FALSE (opener.openFolder ({}));

    // One argument each, the full path, never a command line.
    EXPECT_EQ (launcher.calls, juce::StringArray ("xdg-open|" + document.getFullPathName(), "xdg-open|" + folder.getFullPathName()));
    folder.deleteRecursively();
}

TEST (ExternalOpenerTest, OpensOnlyHttpsLinks)
{
    RecordingLauncher launcher;
    const auto opener = launcher.opener();

    for (auto url : { "https://tavorquillon.example/news", "HTTPS://tavorquillon.example" })
        EXPECT_TRUE (opener.openLink (url)) << url;

    // Refused links cover plain http, a missing or empty host, other schemes, whitespace or a
    // newline, a leading dash, and a host part made of user info alone.
    for (auto url : { "http://tavorquillon.example", "https://", "https:///etc/passwd", "file:///etc/passwd",
                      "javascript:alert(1)", "https://a b", "https://host\n--help", "-https://host", "https://@evil", "" })
        EXPECT_FALSE (opener.openLink (url)) << url;

    // Only the two accepted links reached the launcher; each refused one was stopped before any
    // launch.
    EXPECT_EQ (launcher.calls.size(), 2);
    EXPECT_EQ (launcher.calls[0], "xdg-open|https://tavorquillon.example/news");
}

TEST (ExternalOpenerTest, TheDefaultLauncherRunsTheProgramWithoutAShell)
{
    // If a shell ran the command, the text after the semicolon would create a file named injected
    // in the working directory.
    const auto marker = TestEnvironment::getHome().getChildFile ("launched; touch injected");
    marker.deleteFile();

    // "touch" gets the whole text as one file name: nothing after ";" runs.
    ASSERT_TRUE (ExternalOpener::launchChildProcess ({ "touch", marker.getFullPathName() }));
    // The child runs on its own, so the test polls for the file rather than checking it as soon as
    // the launch returns.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return marker.existsAsFile(); }));
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected").exists());
    marker.deleteFile();
}

TEST (ExternalOpenerTest, AProgramThatIsMissingOrFailsIsReportedAndOneThatOpensIsNot)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("opener reports");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("My Presets");
    ASSERT_TRUE (target.createDirectory());

    struct Case
    {
        int exitCode;
        const char* expected;   // empty: nothing reported
    };

    // The exit codes that xdg-open documents, and one it does not.
    const Case cases[] {
        { 0, "" },
        { 2, "it is not there any more" },
        { 3, "no program to open it with was found" },
        { 4, "the program to open it with failed" },
        { 1, "\"fake-open\" ended with error 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.exitCode);
        const auto program = folder.getChildFile ("fake-open");
        // The script is written with plain newlines and no byte-order mark, so its first bytes are
        // the #! line the system needs to run it.
        ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\nexit " + juce::String (c.exitCode) + "\n", false, false, "\n"));
        ASSERT_TRUE (program.setExecutePermission (true));

        juce::StringArray reports;
        std::unique_ptr<ExternalOpener> opener;

        onMessageThread ([&] {
            opener = std::make_unique<ExternalOpener>();
            opener->setProgram (program.getFullPathName());
            opener->setReport ([&] (const juce::String& why) { reports.add (why); });
            EXPECT_TRUE (opener->openFolder (target));
        });

        // Reports are checked only once isWatching turns false. The poll moves onto the message
        // thread for each check because the opener is used there.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return ! opener->isWatching(); }); }));

        onMessageThread ([&] {
            // Exit code 0 reports nothing, and 2, 3 and 4 each have their own wording. Any other
            // code gets a message naming the program and its code.
            const auto expected = juce::String (c.expected).isEmpty()
                ? juce::StringArray()
                : juce::StringArray ("Could not show the folder \"" + target.getFullPathName() + "\": " + c.expected + ".");
            EXPECT_EQ (reports.joinIntoString ("\n"), expected.joinIntoString ("\n"));
            opener.reset();
        });
    }

    // A program that is not there is told at once, and nothing is started.
    onMessageThread ([&] {
        juce::StringArray reports;
        ExternalOpener opener;
        opener.setProgram (folder.getChildFile ("missing-open").getFullPathName());
        opener.setReport ([&] (const juce::String& why) { reports.add (why); });

        // A missing program gives false at once, and nothing is left to watch.
        EXPECT_FALSE (opener.openFolder (target));
        EXPECT_FALSE (opener.isWatching());
        EXPECT_EQ (reports, juce::StringArray ("Could not show the folder \"" + target.getFullPathName() + "\": \"missing-open\" is not installed."));

        // A bare name is looked up in PATH.
        EXPECT_NE (ExternalOpener::findProgram ("sh"), juce::File());
        EXPECT_EQ (ExternalOpener::findProgram ("no-such-program-here"), juce::File());
        // A path that names an existing folder is still not taken as a program.
        EXPECT_EQ (ExternalOpener::findProgram (folder.getFullPathName()), juce::File()) << "a folder is no program";
    });

    folder.deleteRecursively();
}

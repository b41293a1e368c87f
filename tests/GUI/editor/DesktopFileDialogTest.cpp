/*
 * Tests DesktopFileDialog by having it run a shell script as its program instead of a real dialog.
 * The script writes its process id to a file, waits for a status file to appear, prints the answer
 * file's bytes and exits with the status. answerFor writes both files before launching, so the
 * script ends at once and only the way the dialog reads the printed bytes is under test. The
 * second test leaves the status file out, so the script keeps waiting, and checks that destroying
 * the dialog ends and reaps the process and never calls its callback.
 */
#include <gtest/gtest.h>

#include "GUI/editor/DesktopFileDialog.h"
#include "support/TestEnvironment.h"

#include <cerrno>
#include <csignal>
#include <optional>

using thud::test::onMessageThread;
using thud::test::TestEnvironment;

namespace
{
/** A stand-in for zenity in the test's home: it notes its process id, then prints the
    answer file's bytes as they are and ends with the status file's number, or waits
    (bounded) for the test while the status file is missing. */
struct StandInDialog
{
    // Every file lives under the test home and is deleted by the destructor.
    juce::File folder = TestEnvironment::getHome().getChildFile ("dialog-answers");
    juce::File program = folder.getChildFile ("bin/zenity");
    juce::File answer = folder.getChildFile ("answer"), status = folder.getChildFile ("status"), pid = folder.getChildFile ("pid");

    StandInDialog()
    {
        program.getParentDirectory().createDirectory();
        // The wait loop runs at most 1200 times with 0.05 s sleeps, about 60 s, so a test that
        // never writes the status still lets the script end. The paths are in single quotes, so
        // spaces in them survive the shell.
        program.replaceWithText ("#!/bin/sh\n"
                                 "echo $$ > '"
                                     + pid.getFullPathName() + "'\n"
                                                               "i=0; while [ ! -e '"
                                     + status.getFullPathName() + "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                                                  "cat '"
                                     + answer.getFullPathName() + "'\n"
                                                                  "exit $(cat '"
                                     + status.getFullPathName() + "')\n",
                                 false, false, "\n");
        // The dialog launches the file as a program, so it needs execute permission.
        program.setExecutePermission (true);
    }

    ~StandInDialog() { folder.deleteRecursively(); }

    /** What the dialog hands on when the program prints these bytes and ends with this status. */
    juce::File answerFor (const juce::MemoryBlock& printed, int exitStatus)
    {
        // Written as raw bytes, so NULs and newlines reach the dialog unchanged.
        answer.replaceWithData (printed.getData(), printed.getSize());
        status.replaceWithText (juce::String (exitStatus));

        std::unique_ptr<DesktopFileDialog> dialog;
        // Empty until the callback runs, which tells "never called" apart from "called with an
        // empty file".
        std::optional<juce::File> heard;
        onMessageThread ([&] {
            dialog = std::make_unique<DesktopFileDialog>();
            EXPECT_TRUE (dialog->launch (program, { "Open", folder, "*.wav", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                                         [&] (const juce::File& f) { heard = f; }));
        });
        // The callback runs on the message thread, so each poll reads heard there.
        EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return onMessageThread ([&] { return heard.has_value(); }); }));
        return onMessageThread ([&] {
            dialog.reset();
            // "/not heard" stands for a missing callback and equals none of the expected files.
            return heard.value_or (juce::File ("/not heard"));
        });
    }
};
}

TEST (DesktopFileDialogTest, TheWholeAnswerIsTakenAndOneNoFileDialogGivesIsRefused)
{
    StandInDialog dialog;
    struct Case
    {
        const char* name;
        std::string printed;
        int status;
        juce::File expected;
    };
    // By these cases, an answer is taken only when it is one absolute path, with at most one
    // trailing newline removed and inner spaces kept, and the status is 0; anything else gives an
    // empty file.
    const Case cases[] = {
        { "a file", "/tmp/dir/Kick.wav\n", 0, juce::File ("/tmp/dir/Kick.wav") },
        { "without its line end", "/tmp/dir/Kick.wav", 0, juce::File ("/tmp/dir/Kick.wav") },
        { "spaces kept", "/tmp/dir/ Kick .wav \n", 0, juce::File ("/tmp/dir/ Kick .wav ") },
        { "a new line in the name", "/tmp/dir/a\nb.wav\n", 0, {} },
        { "an empty line after it", "/tmp/dir/Kick.wav\n\n", 0, {} },
        { "a NUL in the name", std::string ("/tmp/dir/a\0b.wav\n", 17), 0, {} },
        { "a relative name", "Kick.wav\n", 0, {} },
        { "nothing", "", 0, {} },
        { "cancelled", "/tmp/dir/Kick.wav\n", 1, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dialog.answerFor ({ c.printed.data(), c.printed.size() }, c.status), c.expected) << c.name;
}

TEST (DesktopFileDialogTest, ClosingEndsTheDialogStillOpenAndDropsItsAnswer)
{
    StandInDialog stand;
    // With no status file, the script stays in its wait loop, so the dialog is still open when it
    // is closed.
    stand.status.deleteFile();
    // Deleted so the wait below can only see this run's process id.
    stand.pid.deleteFile();
    int heard = 0;
    auto dialog = std::make_unique<DesktopFileDialog>();
    onMessageThread ([&] {
        EXPECT_TRUE (dialog->launch (stand.program, { "Open", stand.folder, "*.wav", juce::FileBrowserComponent::openMode }, [&] (const juce::File&) { ++heard; }));
    });
    // The pid file may be caught half written; a value above 0 means the script has written its
    // id.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return stand.pid.loadFileAsString().trim().getIntValue() > 0; }));
    const auto pid = stand.pid.loadFileAsString().trim().getIntValue();

    onMessageThread ([&] {
        EXPECT_TRUE (dialog->isRunning());
        dialog.reset();
    });

    // Ended and reaped: the id names no process of ours any more.
    EXPECT_EQ (::kill (pid, 0), -1);
    EXPECT_EQ (errno, ESRCH);
    // Runs anything already queued on the message thread, so a late callback would have raised
    // heard before it is checked.
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (heard, 0);
}

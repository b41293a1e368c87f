#include "files/ExternalOpener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using thud::test::TestEnvironment;

namespace
{
struct RecordingLauncher
{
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

    const auto document = folder.getChildFile ("-notes; rm -rf x.txt");
    document.replaceWithText ("text");
    const auto program = folder.getChildFile ("program.sh");
    program.replaceWithText ("#!/bin/sh\n");
    program.setExecutePermission (true);
    const auto fifo = folder.getChildFile ("fifo");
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

    for (auto url : { "http://tavorquillon.example", "https://", "https:///etc/passwd", "file:///etc/passwd",
                      "javascript:alert(1)", "https://a b", "https://host\n--help", "-https://host", "https://@evil", "" })
        EXPECT_FALSE (opener.openLink (url)) << url;

    EXPECT_EQ (launcher.calls.size(), 2);
    EXPECT_EQ (launcher.calls[0], "xdg-open|https://tavorquillon.example/news");
}

TEST (ExternalOpenerTest, TheDefaultLauncherRunsTheProgramWithoutAShell)
{
    const auto marker = TestEnvironment::getHome().getChildFile ("launched; touch injected");
    marker.deleteFile();

    // "touch" gets the whole text as one file name: nothing after ";" runs.
    ASSERT_TRUE (ExternalOpener::launchChildProcess ({ "touch", marker.getFullPathName() }));
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return marker.existsAsFile(); }));
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("injected").exists());
    marker.deleteFile();
}

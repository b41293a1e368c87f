/*
 * Checks FileLock, whose tryLockFor reports locked, busy or unavailable for a lock file or a
 * folder. The first test gives the lock one holder at a time and bounds each wait by milliseconds
 * or a stop callback. The second shows that a folder, link or fifo in the lock's place, or a
 * missing folder, gives unavailable, with wasRefused telling which cases are lasting. The third
 * shows that a folder and a read-only lock file can still be locked.
 */
#include <gtest/gtest.h>

#include "files/FileLock.h"
#include "support/TestEnvironment.h"

#include <sys/stat.h>

using thud::test::TestEnvironment;

TEST (FileLock, OneHolderAtATimeAndTheWaitIsBounded)
{
    const auto file = TestEnvironment::getHome().getChildFile ("locks/held.lock");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // Held in a unique_ptr so that reset() below can destroy it mid-test and release the lock for
    // second.
    auto first = std::make_unique<FileLock> (file);
    ASSERT_EQ (first->tryLockFor (0), FileLock::State::locked);
    EXPECT_TRUE (file.existsAsFile());

    FileLock second (file);
    EXPECT_EQ (second.tryLockFor (0), FileLock::State::busy);
    // A 20 ms wait while first still holds the lock still ends in busy.
    EXPECT_EQ (second.tryLockFor (20), FileLock::State::busy);
    EXPECT_EQ (second.tryLockFor (TestEnvironment::generousTimeoutMs, [] { return true; }), FileLock::State::busy)
        << "a stop ends the wait";

    first.reset();
    EXPECT_EQ (second.tryLockFor (0), FileLock::State::locked);
    EXPECT_TRUE (file.existsAsFile()) << "the lock file stays for the next holder";
}

TEST (FileLock, WhatIsNoRegularFileIsNoLock)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("locks");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("target");
    ASSERT_TRUE (target.replaceWithText ("x"));

    struct Case
    {
        const char* name;
        // Creates the obstacle at the given path and reports whether that worked; the "missing
        // folder" case creates nothing.
        std::function<bool (const juce::File&)> make;
    };
    const Case cases[] = {
        { "folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "link", [&] (const juce::File& f) { return target.createSymbolicLink (f, true); } },
        { "fifo", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "missing folder", [] (const juce::File&) { return true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only the "missing folder" case uses a path under "none", a folder that is never created.
        const auto file = juce::String (c.name) == "missing folder" ? folder.getChildFile ("none/x.lock")
                                                                    : folder.getChildFile (juce::String (c.name) + ".lock");
        ASSERT_TRUE (c.make (file));

        FileLock lock (file);
        EXPECT_EQ (lock.tryLockFor (TestEnvironment::generousTimeoutMs), FileLock::State::unavailable);
        // What is in the way stays in the way; a missing folder may appear.
        EXPECT_EQ (lock.wasRefused(), juce::String (c.name) != "missing folder");
    }

    EXPECT_EQ (target.loadFileAsString(), "x");
}

TEST (FileLock, AFolderAndAFileOfAnotherUserCanBeLocked)
{
    const auto folder = TestEnvironment::getHome().getChildFile ("locks/folder");
    ASSERT_TRUE (folder.createDirectory());

    FileLock first (folder, FileLock::Target::folder), second (folder, FileLock::Target::folder);
    EXPECT_EQ (first.tryLockFor (0), FileLock::State::locked);
    EXPECT_EQ (second.tryLockFor (0), FileLock::State::busy);

    // A lock file this user may only read (root's, left by a run with sudo) is locked through reading.
    const auto readOnly = folder.getChildFile ("read-only.lock");
    ASSERT_TRUE (readOnly.replaceWithText (""));
    // 0444 leaves the file readable by everyone and writable by no one, including its owner.
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    FileLock third (readOnly), fourth (readOnly);
    EXPECT_EQ (third.tryLockFor (0), FileLock::State::locked);
    EXPECT_EQ (fourth.tryLockFor (0), FileLock::State::busy);
}

/*
 * Creates a private home folder for each test process and points the user-folder environment
 * variables into it. It also gives worker-thread tests a way to run work on JUCE's message thread
 * and wait for it, to poll a condition with a time-out, and to count threads by name. The
 * function-local path in homePath is shared by redirectUserFolders, getHome and the exit handler
 * that removes the folder. redirectUserFolders must run before anything reads those variables.
 */
#include "support/TestEnvironment.h"
#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace thud::test
{
// The static is built on the first call, before the exit handler is registered, so the language
// destroys it only after that handler has read it.
static juce::String& homePath()
{
    static juce::String path;
    return path;
}

void TestEnvironment::redirectUserFolders()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/thud-tests-XXXXXX";
    const char* shared = std::getenv (sharedHomeVariable);
    // A folder named by the parent process wins, and then no new folder is made.
    const char* dir = shared != nullptr ? shared : ::mkdtemp (pattern);

    // mkdtemp returns null on failure; aborting keeps the tests from running against the real
    // HOME.
    if (dir == nullptr)
        std::abort();

    homePath() = dir;
    const juce::File home (homePath());
    // Made now because TMPDIR is pointed at it below.
    home.getChildFile ("tmp").createDirectory();

    ::setenv ("HOME", dir, 1);
    ::setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TMPDIR", home.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
    // JUCE asks gsettings for the desktop's theme; with its default store it writes
    // ~/.cache/dconf, and a late answer would make the home again once it is gone.
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);

    // Only the process that made the folder removes it; a child sharing its parent's folder leaves
    // it in place.
    if (shared == nullptr)
        std::atexit ([] { juce::File (homePath()).deleteRecursively(); });
}

juce::File TestEnvironment::getHome()
{
    return juce::File (homePath());
}

void TestEnvironment::runOnMessageThread (std::function<void()> fn)
{
    auto* mm = juce::MessageManager::getInstance();

    // On the message thread itself, a posted callback would never run while this call blocks, so
    // fn runs directly.
    if (mm->isThisTheMessageThread())
    {
        fn();
        return;
    }

    // fn and done live on this stack; the wait without a time-out keeps them alive until the
    // callback has signalled.
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] { fn(); done.signal(); });
    done.wait (-1);
}

bool TestEnvironment::waitUntil (std::function<bool()> condition, int timeoutMs, const char* file, int line)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // The condition is tested before the clock, so one that already holds returns true even
        // with a zero time-out.
        if (juce::Time::getMillisecondCounter() > end)
        {
            std::fprintf (stderr, "%s:%d: waited %d ms for a condition that never held\n", file, line, timeoutMs);
            return false;
        }

        juce::Thread::sleep (2);
    }

    return true;
}

int TestEnvironment::countThreadsNamed (const juce::String& name)
{
    int count = 0;

    // Each directory under /proc/self/task is one thread, and its comm file holds the name
    // followed by a newline, hence the trim.
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}

void TestEnvironment::flushMessageThread()
{
    // What other threads only flagged is delivered first, then the queue is worked off.
    runOnMessageThread ([] { MessageThreadPoller::deliverNow(); });
    // This empty callback is posted after deliverNow's, so its return means everything queued
    // before it has been handled.
    runOnMessageThread ([] {});
}
}

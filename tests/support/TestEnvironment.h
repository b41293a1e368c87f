#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <type_traits>

namespace thud::test
{
/** Keeps every test away from the user's real folders and lets tests that
    run on the worker thread reach JUCE's message thread. */
struct TestEnvironment
{
    /** Points HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR into a fresh
        temporary folder of this process, or into the folder that sharedHomeVariable
        names (a child process of a test, ChildTestProcess: the parent removes it).
        Called once, before JUCE starts. */
    static void redirectUserFolders();
    static constexpr const char* sharedHomeVariable = "THUD_TEST_SHARED_HOME";

    /** The temporary folder that HOME points at. */
    static juce::File getHome();

    /** Runs fn on the message thread and waits for it to finish (at once when called there).
        Tests call it through onMessageThread below. */
    static void runOnMessageThread (std::function<void()> fn);

    /** The bound of a wait for work that is known to finish: generous, since a loaded
        machine under a sanitizer can be ten times slower; it only ends a failing run. */
    static constexpr int generousTimeoutMs = 60000;

    /** Polls condition every few milliseconds until it holds or the time-out passes. A
        wait that runs out says so on the error stream with the place of its call (a
        wrapper passes its caller's), so a failure names the condition that never held. */
    static bool waitUntil (std::function<bool()> condition, int timeoutMs = generousTimeoutMs,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE());

    /** Threads of this process with the name, as the system lists them. */
    static int countThreadsNamed (const juce::String& name);

    /** Lets the message thread deliver what other threads flagged for it
        (MessageThreadPoller) and work off what is queued for it. */
    static void flushMessageThread();
};

/** Runs fn on the message thread, waits for it and returns what it returns. */
template <typename Fn>
auto onMessageThread (Fn&& fn)
{
    if constexpr (std::is_void_v<decltype (fn())>)
    {
        TestEnvironment::runOnMessageThread (std::forward<Fn> (fn));
    }
    else
    {
        decltype (fn()) result {};
        TestEnvironment::runOnMessageThread ([&] { result = fn(); });
        return result;
    }
}
}

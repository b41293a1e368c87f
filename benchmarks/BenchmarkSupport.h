#pragma once

// What the benchmarks over the editor share: a home of their own for the data and
// settings folders, and a message loop worked off step by step with each step timed.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace thud::bench
{
/** A new temporary folder that environment variables point into while it lives
    (each names its folder inside, "" for the folder itself; every one is made).
    Afterwards the variables have their previous values again and the folder is
    deleted. */
class TemporaryHome
{
public:
    using Variables = std::initializer_list<std::pair<const char*, const char*>>;

    /** By default HOME, and the XDG data and settings folders in "data" and "config". */
    explicit TemporaryHome (const juce::String& folderName,
                            Variables variables = { { "HOME", "" }, { "XDG_DATA_HOME", "data" }, { "XDG_CONFIG_HOME", "config" } })
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (folderName, {}, false))
    {
        folder.createDirectory();

        for (auto [name, child] : variables)
        {
            names.add (name);
            saved.add (juce::SystemStats::getEnvironmentVariable (name, unset));

            const auto place = folder.getChildFile (child);
            place.createDirectory();
            ::setenv (name, place.getFullPathName().toRawUTF8(), 1);
        }
    }

    ~TemporaryHome()
    {
        for (int i = 0; i < names.size(); ++i)
        {
            if (saved[i] == unset)
                ::unsetenv (names[i].toRawUTF8());
            else
                ::setenv (names[i].toRawUTF8(), saved[i].toRawUTF8(), 1);
        }

        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    static constexpr const char* unset = "\x01";
    juce::StringArray names, saved;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};

/** Works off the message loop until a condition holds, keeping the longest single
    step since longestStepMs was last set to 0. */
struct TimedMessageLoop
{
    double longestStepMs = 0.0;

    /** False when the condition still does not hold after timeoutMs (generous: the bound
        only ends a failing run, also on a loaded machine). */
    bool pumpUntil (std::function<bool()> condition, int timeoutMs = 60000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto dispatched = juce::dispatchNextMessageOnSystemQueue (true);
            longestStepMs = juce::jmax (longestStepMs, juce::Time::getMillisecondCounterHiRes() - start);

            if (! dispatched)
                juce::Thread::sleep (1);
        }
        return true;
    }
};
}

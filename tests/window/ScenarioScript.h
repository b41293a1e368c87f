#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>
#include <vector>

namespace thud::test
{
/** Steps run one after another from a timer; a step answers true when it is done,
    false to be asked again on the next tick (up to its time-out). The time-out only
    ends a failing run: a loaded machine, or one under a sanitizer, can be ten times
    slower than a quiet one. */
class ScenarioScript : private juce::Timer
{
public:
    using Step = std::function<bool()>;

    static constexpr int generousTimeoutMs = 60000;

    void then (const juce::String& what, Step step, int timeoutMs = generousTimeoutMs)
    {
        steps.push_back ({ what, std::move (step), timeoutMs });
    }

    void check (bool condition, const juce::String& what)
    {
        std::cout << (condition ? "  ok    " : "  FAIL  ") << what << std::endl;
        failures += condition ? 0 : 1;
    }

    void run (std::function<void (int failures)> whenDone)
    {
        finished = std::move (whenDone);
        startTimer (15);
    }

private:
    struct Entry
    {
        juce::String what;
        Step step;
        int timeoutMs;
    };
    std::vector<Entry> steps;
    size_t current = 0;
    juce::uint32 started = 0;
    int failures = 0;
    std::function<void (int)> finished;

    void timerCallback() override
    {
        if (current >= steps.size())
        {
            stopTimer();
            finished (failures);
            return;
        }

        auto& entry = steps[current];
        const auto now = juce::Time::getMillisecondCounter();
        if (started == 0)
            started = now;

        if (entry.step())
        {
            std::cout << "  done  " << entry.what << std::endl;
            ++current;
            started = 0;
        }
        else if (now - started > (juce::uint32) entry.timeoutMs)
        {
            check (false, entry.what + " (timed out)");
            ++current;
            started = 0;
        }
    }
};
}

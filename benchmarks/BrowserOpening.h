#pragma once

// Opening the presets browser on content lists until it has selected the current
// file, as the benchmarks of the browser time it. Message thread only.

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"

namespace thud::bench
{
/** Each iteration opens a browser on the lists, gives it the current file and works off the
    message loop until the file is selected (the iteration's time); reports the longest single
    message-thread step meanwhile and whether every opening selected the file. */
inline void timeBrowserOpening (benchmark::State& state, TimedMessageLoop& loop, ThudPresetsBrowserContentsLists& lists,
                                const juce::File& contentRoot, const juce::File& current)
{
    ThudPresetsComponentsLookAndFeel lf;
    double longest = 0.0;
    bool allSelected = true;

    for (auto _ : state)
    {
        loop.longestStepMs = 0.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        auto browser = std::make_unique<ThudPresetBrowserComponent> (&lists, contentRoot, "presetsBrowser");
        browser->setLookAndFeel (&lf);
        browser->setSize (395, 400);
        browser->setCurrentFile (current);
        allSelected = loop.pumpUntil ([&] { return browser->getItemsList().getSelectedFile (0) == current; }) && allSelected;

        state.SetIterationTime ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0);
        longest = juce::jmax (longest, loop.longestStepMs);

        browser->setLookAndFeel (nullptr);
        browser.reset();
        loop.pumpUntil ([&] { return ! lists.isStillLoading(); });
    }

    state.counters["longest_step_ms"] = longest;
    state.counters["selected"] = allSelected ? 1 : 0;
}
}

// One User category of 20 000 presets, as a library that has grown for years:
// a step to the next or previous preset (target well under 10 ms: a look-up in the
// sorted list the content lists keep, never a scan) and opening the presets browser
// on that category until the current preset is selected (target under 200 ms), with
// the longest single message-thread step meanwhile. The first scan of the category,
// on the lists' own thread, is reported as first_scan_ms.

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "BrowserOpening.h"
#include "GUI/editor/ThudPresetBrowserComponent.h"
#include "GUI/editor/ThudPresetsComponentsLookAndFeel.h"

namespace
{
struct LargeCategory : thud::bench::TimedMessageLoop
{
    static constexpr int count = 20000;

    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("large-category-bench", {}, false);
    juce::File category = root.getChildFile ("User/Kicks");
    juce::File current = preset (count / 2);
    ThudPresetsBrowserContentsLists::Ptr lists;
    double firstScanMs = 0.0;

    LargeCategory()
    {
        category.createDirectory();
        root.getChildFile ("Factory/Analog").createDirectory();
        root.getChildFile ("Factory/Analog/default.preset").replaceWithText ("<Thud2/>");

        for (int i = 0; i < count; ++i)
            preset (i).replaceWithText ("<Thud2/>");

        // Left alone for a while, as a user's library is between sessions.
        for (auto folder : { root, root.getChildFile ("User"), category })
            folder.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

        // As the processor holds them: made once, showing the current preset.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        lists = new ThudPresetsBrowserContentsLists ("*.preset");
        lists->setFactoryFolder (root.getChildFile ("Factory"));
        lists->showFile (current);
        pumpUntil ([this] { return ! lists->isStillLoading(); });
        firstScanMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    ~LargeCategory()
    {
        lists = nullptr;
        root.deleteRecursively();
    }

    juce::File preset (int i) const { return category.getChildFile ("Kick " + juce::String (i) + ".preset"); }
};

void LargeCategoryStep (benchmark::State& state)
{
    LargeCategory library;
    auto current = library.current;
    const auto scans = library.lists->getIndex().getNumScans();
    int waited = 0, step = 0;

    for (auto _ : state)
    {
        // Forward and back in turn: every step leaves the current file where the next one finds it.
        const auto direction = (step++ % 2 == 0) ? 1 : -1;
        bool atOnce = false;
        library.lists->stepFrom (current, direction, [&] (const juce::File& next) { current = next; atOnce = true; });
        waited += atOnce ? 0 : 1;
        benchmark::DoNotOptimize (current);
    }

    state.counters["first_scan_ms"] = library.firstScanMs;
    state.counters["steps_that_waited"] = waited;
    state.counters["folders_read_by_steps"] = library.lists->getIndex().getNumScans() - scans;
}
BENCHMARK (LargeCategoryStep)->Unit (benchmark::kMillisecond);

void LargeCategoryBrowserOpen (benchmark::State& state)
{
    LargeCategory library;
    thud::bench::timeBrowserOpening (state, library, *library.lists, library.root, library.current);
}
BENCHMARK (LargeCategoryBrowserOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
}

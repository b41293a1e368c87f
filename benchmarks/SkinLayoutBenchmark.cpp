// Applying the "Default" skin to a tree shaped like the editor (one component
// per named entry of its layout, about 150) at interface scale 1 and 2, once
// with a cold image cache (every picture loaded from disk) and once warm.
// Targets: under 150 ms cold and under 10 ms warm.

#include <benchmark/benchmark.h>

#include "GUI/editor/EditorLayout.h"
#include "GUI/kit/ThudLookAndFeel.h"
#include "SkinPreviewTree.h"

namespace
{
const juce::File layoutSkin { THUD_DEFAULT_SKIN_DIR };

struct SkinFixture
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::String company = "SkinBenchmark" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    juce::File dataFolder;
    SkinPreviewTree tree { layoutSkin.getChildFile ("layout.xml") };

    SkinFixture()
    {
        // A data folder of its own: the skin is read from <data>/GUI/Default like the editor reads it.
        juce::Component probe;
        EditorLayout layout (probe, company, "Thud 2");
        dataFolder = layout.getGuiFolder().getParentDirectory();
        layoutSkin.copyDirectoryTo (layout.getSkinFolder ("Default"));
    }

    ~SkinFixture() { dataFolder.getParentDirectory().deleteRecursively(); }
};

void SkinApplyDefault (benchmark::State& state)
{
    SkinFixture fixture;
    const bool cold = state.range (0) != 0;
    const auto scale = (float) state.range (1);

    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            // Fresh controls hold no pictures, so the cache lets every one go.
            SkinPreviewTree fresh (layoutSkin.getChildFile ("layout.xml"));
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();

            EditorLayout layout (fresh, fixture.company, "Thud 2");
            benchmark::DoNotOptimize (layout.apply ("Default", false, scale, false));
            state.PauseTiming();
        }
        else
        {
            EditorLayout layout (fixture.tree, fixture.company, "Thud 2");
            benchmark::DoNotOptimize (layout.apply ("Default", false, scale, false));
        }
        if (cold)
            state.ResumeTiming();
    }
    state.counters["components"] = (double) fixture.tree.getNumChildComponents();
}
}

BENCHMARK (SkinApplyDefault)->ArgsProduct ({ { 1, 0 }, { 1, 2 } })->ArgNames ({ "cold", "scale" })->Unit (benchmark::kMillisecond);

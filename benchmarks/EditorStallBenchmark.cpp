// The longest message-thread stall, the largest gap between two ticks of a 1 ms timer,
// while the editor (in a window at 100 %, the factory library and the Default skin
// installed, the processor prepared at 48 kHz) does what could hold the thread up.
// Target for each: under one frame, 16 ms.
// - EditorStallRender: RENDER, until the new hit is shown;
// - EditorStallRateChange: a hit shown, a host prepares at another rate (44.1 and
//   48 kHz in turn) on its own thread, until the hit is shown again at that rate;
// - EditorStallPresetLoad: a factory preset picked (loaded on the message thread, as
//   the presets browser does), and the half second after it;
// - EditorStallPresetSteps: twenty steps through the factory presets (ten to the next,
//   ten back), each once the previous one has loaded, and the half second after the last.
// The time reported is the mean of the iterations' longest stalls; longestStallMs the
// longest of all.
// The window benchmarks need a display:
//   bash tests/window/run_under_xvfb.sh build-release/benchmarks/thud_benchmarks --benchmark_filter=EditorStall

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "../tests/support/QuietXErrorHandler.h"
#include "ProductIdentity.h"

#include <thread>

namespace
{
/** Ticks every millisecond on the message thread and keeps the longest gap between two ticks. */
struct StallProbe : private juce::Timer
{
    StallProbe() { startTimer (1); }
    ~StallProbe() override { stopTimer(); }

    void restart()
    {
        longestMs = 0.0;
        lastTickMs = juce::Time::getMillisecondCounterHiRes();
    }

    double longestMs = 0.0;

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        longestMs = juce::jmax (longestMs, now - lastTickMs);
        lastTickMs = now;
    }

    double lastTickMs = juce::Time::getMillisecondCounterHiRes();
};

/** Works off the message loop until the condition holds; false after a generous bound. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        juce::dispatchNextMessageOnSystemQueue (false);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    pumpUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; });
}

/** A home with the factory library and the Default skin, a prepared processor and its
    editor in a window, settled. */
struct OpenEditor
{
    thud::bench::TemporaryHome home { "thud-stall-benchmark" };
    bool installed = install (home.folder);
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    std::unique_ptr<Thud2Editor> editor;
    juce::Component window;
    StallProbe probe;

    static bool install (const juce::File& homeFolder)
    {
        const auto data = homeFolder.getChildFile ("data").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name);
        return juce::File (THUD_FACTORY_DIR).copyDirectoryTo (data)
            && juce::File (THUD_DEFAULT_SKIN_DIR).copyDirectoryTo (data.getChildFile ("GUI/Default"));
    }

    OpenEditor()
    {
        thud::test::installQuietXErrorHandler();
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Thud2Editor*> (processor.createEditor()));
        window.addAndMakeVisible (*editor);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        pumpFor (1000);
    }

    ~OpenEditor()
    {
        window.removeChildComponent (editor.get());
        editor.reset();
        processor.releaseResources();
    }

    juce::File shownHit() { return editor->getContentFiles().getExportFile(); }

    /** Until the window shows a hit other than the one it showed. */
    bool waitForNewHit (const juce::File& before)
    {
        return pumpUntil ([&] { const auto hit = shownHit(); return hit != before && hit.existsAsFile(); });
    }

    juce::Array<juce::File> factoryPresets()
    {
        auto files = processor.getPresetManager().getFactoryFolder().findChildFiles (juce::File::findFiles, true, "*.preset");
        files.sort();
        return files;
    }
};

bool hasDisplay (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        return true;

    state.SkipWithError ("needs a display: run under tests/window/run_under_xvfb.sh");
    return false;
}

void report (benchmark::State& state, double longestMs, double& longestOfAll)
{
    state.SetIterationTime (longestMs / 1000.0);
    longestOfAll = juce::jmax (longestOfAll, longestMs);
    state.counters["longestStallMs"] = longestOfAll;
}

void EditorStallRender (benchmark::State& state)
{
    if (! hasDisplay (state))
        return;

    OpenEditor open;
    double longest = 0.0;

    for (auto _ : state)
    {
        const auto before = open.shownHit();
        open.probe.restart();
        juce::MessageManager::callAsync ([&open] { open.editor->getContentFiles().renderWholeHit(); });

        if (! open.waitForNewHit (before))
            state.SkipWithError ("no hit was shown");

        report (state, open.probe.longestMs, longest);
    }
}
BENCHMARK (EditorStallRender)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

void EditorStallRateChange (benchmark::State& state)
{
    if (! hasDisplay (state))
        return;

    OpenEditor open;
    double longest = 0.0;
    const auto first = open.shownHit();
    juce::MessageManager::callAsync ([&open] { open.editor->getContentFiles().renderWholeHit(); });
    open.waitForNewHit (first);
    auto rate = 48000.0;

    for (auto _ : state)
    {
        rate = rate == 48000.0 ? 44100.0 : 48000.0;
        const auto before = open.shownHit();
        open.probe.restart();
        std::thread host ([&open, rate] { open.processor.prepareToPlay (rate, 512); });

        if (! open.waitForNewHit (before))
            state.SkipWithError ("the hit was not rendered again");

        report (state, open.probe.longestMs, longest);
        host.join();
    }
}
BENCHMARK (EditorStallRateChange)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

void EditorStallPresetLoad (benchmark::State& state)
{
    if (! hasDisplay (state))
        return;

    OpenEditor open;
    double longest = 0.0;
    const auto presets = open.factoryPresets();

    if (presets.size() < 2)
    {
        state.SkipWithError ("no factory library: build the factory_content target");
        return;
    }

    auto next = 0;

    for (auto _ : state)
    {
        const auto file = presets[next++ % presets.size()];
        open.probe.restart();
        juce::MessageManager::callAsync ([&open, file] { open.processor.getPresetManager().loadPreset (file); });
        pumpUntil ([&] { return open.processor.getPresetManager().getCurrentPresetFile() == file; });
        pumpFor (500);
        report (state, open.probe.longestMs, longest);
    }
}
BENCHMARK (EditorStallPresetLoad)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

void EditorStallPresetSteps (benchmark::State& state)
{
    if (! hasDisplay (state))
        return;

    OpenEditor open;
    double longest = 0.0;

    const auto presets = open.factoryPresets();

    if (presets.size() < 11)
    {
        state.SkipWithError ("no factory library: build the factory_content target");
        return;
    }

    auto& manager = open.processor.getPresetManager();

    for (auto _ : state)
    {
        manager.loadPreset (presets[0]);
        pumpFor (500);
        open.probe.restart();

        for (int step = 0; step < 20; ++step)
        {
            const auto before = manager.getCurrentPresetFile();
            juce::MessageManager::callAsync ([&open, step] { step < 10 ? open.processor.stepToNextPreset() : open.processor.stepToPreviousPreset(); });

            if (! pumpUntil ([&] { return manager.getCurrentPresetFile() != before; }))
                state.SkipWithError ("a step loaded nothing");
        }

        pumpFor (500);
        report (state, open.probe.longestMs, longest);
    }
}
BENCHMARK (EditorStallPresetSteps)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
}

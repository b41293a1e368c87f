// The editor's click file actions, timed on the message thread (target: no single
// step above 10 ms; the samples are decoded on each layer's own loader thread):
//  - a pick in the click browser (presetFileChosen -> setClickFile), alone and
//    while the previous pick is still being decoded, and the time until the new
//    sample is loaded;
//  - a step with "nextClickButton0" (the lists find the neighbour, then setClickFile).
// The library: 24 stereo 24-bit clicks of 2.5 s at 48 kHz in one category. The data
// and settings folders point into a temporary folder while the benchmark runs.

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "processor/Thud2AudioProcessor.h"

namespace
{
struct ClickLibrary : thud::bench::TimedMessageLoop
{
    thud::bench::TemporaryHome home { "click-bench", { { "XDG_DATA_HOME", "data" }, { "XDG_CONFIG_HOME", "config" } } };
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::unique_ptr<Thud2AudioProcessor> processor;
    std::unique_ptr<Thud2Editor> editor;
    juce::Array<juce::File> clicks;

    ClickLibrary()
    {
        processor = std::make_unique<Thud2AudioProcessor>();
        const auto category = processor->getClicksFolder().getChildFile ("Factory/Bench");
        category.createDirectory();

        juce::AudioBuffer<float> buffer (2, 120000);
        for (int n = 0; n < 24; ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.01f * (float) (n + 1 + c)) * std::exp (-(float) i / 30000.0f));

            const auto file = category.getChildFile ("click " + juce::String (n).paddedLeft ('0', 2) + ".wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
            clicks.add (file);
        }

        editor = std::make_unique<Thud2Editor> (*processor);
        processor->getClicksContentsLists (0).showFile (clicks[0]);
        pumpUntil ([this] { return ! processor->getClicksContentsLists (0).isStillLoading(); });
    }

    ~ClickLibrary()
    {
        editor.reset();
        processor.reset();
    }

    /** The open click browser of slot 0; a new one when its box has closed (without a
        display JUCE closes call-out boxes of a process it finds in the background). */
    ThudPresetBrowserComponent& browser()
    {
        if (editor->getContentBrowser (Thud2Editor::ContentKind::clicks, 0) == nullptr)
            editor->openContentBrowser (Thud2Editor::ContentKind::clicks, 0);
        return *editor->getContentBrowser (Thud2Editor::ContentKind::clicks, 0);
    }

    /** The layer's sample once the loader has published the file's (the caller holds the
        previous one, so its address cannot come back). */
    bool loaded (const ThudClick::SamplePtr& before)
    {
        auto sample = processor->getClick (0)->getSample();
        return sample != nullptr && sample != before;
    }
};

template <typename Fn>
double timeMs (Fn&& fn)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    fn();
    return juce::Time::getMillisecondCounterHiRes() - start;
}

void EditorClickPick (benchmark::State& state)
{
    ClickLibrary library;
    auto& listener = static_cast<ThudPresetBrowserComponent::Listener&> (library.editor->getContentBrowsers());
    const bool waitForLoad = state.range (0) != 0;
    double longestPick = 0.0, totalLoad = 0.0;
    int n = 0;

    for (auto _ : state)
    {
        const auto file = library.clicks[n++ % library.clicks.size()];
        const auto before = library.processor->getClick (0)->getSample();
        auto& browser = library.browser();
        const auto pick = timeMs ([&] { listener.presetFileChosen (&browser, file); });
        state.SetIterationTime (pick / 1000.0);
        longestPick = juce::jmax (longestPick, pick);

        if (waitForLoad)
        {
            library.longestStepMs = 0.0;
            totalLoad += timeMs ([&] { library.pumpUntil ([&] { return library.loaded (before); }); });
            longestPick = juce::jmax (longestPick, library.longestStepMs);
        }
    }

    state.counters["longest_message_thread_ms"] = longestPick;
    if (waitForLoad)
        state.counters["until_loaded_ms"] = totalLoad / juce::jmax (1, n);
    state.SetLabel (waitForLoad ? "each pick decoded before the next" : "picks while the previous one decodes");
}
BENCHMARK (EditorClickPick)->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (48);

void EditorClickStep (benchmark::State& state)
{
    ClickLibrary library;
    library.editor->getContentFiles().setClickFile (0, library.clicks[0].getFullPathName());
    auto* next = dynamic_cast<juce::Button*> (library.editor->findChild ("nextClickButton0"));
    double longest = 0.0;

    for (auto _ : state)
    {
        const auto step = timeMs ([&] { library.editor->buttonClicked (next); });
        state.SetIterationTime (step / 1000.0);
        longest = juce::jmax (longest, step);
    }

    state.counters["longest_message_thread_ms"] = longest;
    state.SetLabel (juce::File (library.processor->getClickFiles()[0]).getFileName().toStdString());
}
BENCHMARK (EditorClickStep)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (48);
}

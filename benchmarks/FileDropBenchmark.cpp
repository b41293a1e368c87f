// The message thread's time for a click sample dropped on the editor: the drag
// moving over a slot's overlay and the drop there (a 2 s stereo 48 kHz float WAV,
// 768 KB). Decoding runs on the instance's background worker, so the drop only hands
// the path over. Two cases: the slot's previous load has finished ("idle"), and the
// drop lands while the previous drop's file is still loading ("whileLoading"),
// when the running load stops for the newer file.
// Target: under 10 ms per drop in both cases, measured in a Release tree.
//   build-release/benchmarks/thud_benchmarks --benchmark_filter=FileDrop

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "GUI/editor/Thud2Editor.h"
#include "processor/Thud2AudioProcessor.h"

#include <cmath>

namespace
{
/** HOME, the XDG folders and the temporary folder in a folder of their own; the
    dropped files lie beside them, outside the temporary folder (which the editor
    refuses to take drops from). */
struct DropHome
{
    thud::bench::TemporaryHome home { "thud-drop-benchmark", { { "HOME", "" }, { "XDG_DATA_HOME", "data" }, { "XDG_CONFIG_HOME", "config" }, { "TMPDIR", "tmp" } } };

    juce::File writeClick (const juce::String& name, double frequency) const
    {
        const auto file = home.folder.getChildFile ("clicks").getChildFile (name);
        file.getParentDirectory().createDirectory();
        juce::AudioBuffer<float> buffer (2, 96000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * M_PI * frequency * i / 48000.0) * std::exp (-(float) i / 8000.0f));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }
};

void FileDropWav (benchmark::State& state)
{
    const bool whileLoading = state.range (0) != 0;
    juce::ScopedJuceInitialiser_GUI juceInit;
    DropHome home;
    const juce::File clicks[] { home.writeClick ("low.wav", 110.0), home.writeClick ("high.wav", 2200.0) };

    {
        Thud2AudioProcessor processor;
        Thud2Editor editor (processor);
        const auto at = editor.getContentFiles().getDropOverlay (1).getBounds().getCentre();
        auto* click = [&] { editor.getContentFiles().setClickFile (1, clicks[1].getFullPathName()); return processor.getClick (1); }();
        int n = 0;

        for (auto _ : state)
        {
            if (! whileLoading)
            {
                state.PauseTiming();
                while (click->isLoading())
                    juce::Thread::sleep (1);
                state.ResumeTiming();
            }

            const juce::StringArray files (clicks[n++ % 2].getFullPathName());
            editor.fileDragMove (files, at.x, at.y);
            editor.filesDropped (files, at.x, at.y);
        }

        if (processor.getClickFiles()[1].isEmpty())
            state.SkipWithError ("the drop loaded nothing");

        while (click->isLoading())
            juce::Thread::sleep (1);
    }
}
}

BENCHMARK (FileDropWav)->ArgName ("whileLoading")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Offline rendering of one 3 s hit at 48 kHz, as the export button asks for it:
// all eight sub partials, clipper, compressor, equaliser and limiter on,
// written to its 16-bit WAV file; argument 1 also runs the distortion (the
// full chain), argument 0 leaves it out to show its share.
// Target: the full chain under 20 ms per export, measured in a Release tree.

#include <benchmark/benchmark.h>

#include "processor/Thud2AudioProcessor.h"

namespace
{
void setReal (PluginParameter* parameter, float realValue)
{
    parameter->setValue (parameter->convertTo0to1 (realValue));
}

void RendererExportFullChain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    Thud2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    const auto& p = processor.getProductParameters();

    for (auto* on : { p.compressorOnOff, p.eqOnOff, p.limiterActive })
        on->setValue (1.0f);

    p.distoOnOff->setValue (state.range (0) != 0 ? 1.0f : 0.0f);

    setReal (p.maxEnvTime, 3000.0f);
    setReal (p.subHarmoMaster, 1.0f);

    for (int k = 1; k < ProductParameters::numPartials; ++k)
        setReal (p.subHarmo[k], 1.0f / (float) (k + 1));

    setReal (p.dist, 20.0f);
    setReal (p.driveAmount, 0.6f);
    setReal (p.compThreshold, -20.0f);
    processor.getEq().setBandGain (0, 2.0f);
    processor.getEq().setBandGain (2, 0.5f);

    // The envelopes' tables are rendered on their own thread; the bound only ends a failing run.
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (processor.getSubAmpEnvelope().getTable()[0] <= 0.0f && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (2);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    auto& renderer = processor.getRenderer();
    juce::int64 bytes = 0;

    for (auto _ : state)
    {
        const juce::File file (renderer.renderToFile());

        state.PauseTiming();

        if (file == juce::File())
        {
            state.SkipWithError ("no file");
            break;
        }

        bytes = file.getSize();
        file.deleteFile();
        state.ResumeTiming();
    }

    state.counters["fileBytes"] = (double) bytes;
}
}

BENCHMARK (RendererExportFullChain)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

#include <benchmark/benchmark.h>

#include "processor/Thud2AudioProcessor.h"
#include "../tests/support/FrozenSound.h"

#include <juce_events/juce_events.h>
#include <chrono>
#include <thread>

// The whole plug-in: ten seconds of audio at 48 kHz in blocks of 256 samples,
// stereo output, playing the frozen benchmark sound (independent of the factory
// default). The counter "realtime" is seconds of audio per second of work.
//
// BM_WholePlugin: a note every 250 ms. Argument -1 plays the frozen sound as it
// is (target at least 350); 0 to 3 engage distortion model 0 to 3 at drive 100 on
// both buses (target at least 250 each).
// BM_SilenceAfterAHit: one note, then ten seconds of silence (the stages settle).
namespace
{
constexpr double processorRate = 48000.0;
constexpr int processorBlockSize = 256;
constexpr int seconds = 10;

void waitForEnvelopeTables (Thud2AudioProcessor& processor)
{
    // The bound only ends a failing run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes (1);

    while (std::chrono::steady_clock::now() < end)
    {
        if (std::abs (processor.getSubAmpEnvelope().getTable()[0] - 0.5f) < 1.0e-6f
            && std::abs (processor.getSubPitchEnvelope().getTable()[0] - 0.5f) < 1.0e-6f)
            return;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void prepareFrozenSound (Thud2AudioProcessor& processor, int distortionModel)
{
    thud::test::FrozenSound::apply (processor);

    if (distortionModel >= 0)
    {
        const auto& p = processor.getProductParameters();
        p.distoOnOff->setValue (1.0f);
        p.subDistoBypass->setValue (0.0f);
        p.clickDistoBypass->setValue (0.0f);
        p.dist->setValue (1.0f);
        p.distAlgo->setValue (p.distAlgo->convertTo0to1 ((float) distortionModel));
    }

    waitForEnvelopeTables (processor);
    processor.prepareToPlay (processorRate, processorBlockSize);
}

void setLabel (benchmark::State& state, Thud2AudioProcessor& processor, int distortionModel)
{
    if (distortionModel >= 0)
        if (const auto* model = processor.getSubDistortion().getSelectedModel())
            state.SetLabel ((model->getShortName() + " drive 100").toStdString());
}

void BM_WholePlugin (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Thud2AudioProcessor processor;
    const auto model = (int) state.range (0);
    prepareFrozenSound (processor, model);

    juce::AudioBuffer<float> buffer (2, processorBlockSize);
    juce::MidiBuffer midi;
    const int notePeriod = (int) (processorRate * 0.25);
    const int totalBlocks = (int) (processorRate * seconds) / processorBlockSize;

    for (auto _ : state)
    {
        for (int b = 0; b < totalBlocks; ++b)
        {
            const auto start = b * processorBlockSize;
            const auto offset = (notePeriod - start % notePeriod) % notePeriod;
            midi.clear();

            if (offset < processorBlockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), offset);

            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setLabel (state, processor, model);
    state.counters["realtime"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate);
}

void BM_SilenceAfterAHit (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Thud2AudioProcessor processor;
    const auto model = (int) state.range (0);
    prepareFrozenSound (processor, model);

    juce::AudioBuffer<float> buffer (2, processorBlockSize);
    juce::MidiBuffer midi;
    const int totalBlocks = (int) (processorRate * seconds) / processorBlockSize;

    for (auto _ : state)
    {
        for (int b = 0; b < totalBlocks; ++b)
        {
            midi.clear();

            if (b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), 0);

            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setLabel (state, processor, model);
    state.counters["realtime"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate);
}
}

BENCHMARK (BM_WholePlugin)->DenseRange (-1, 3)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_SilenceAfterAHit)->Arg (-1)->Arg (0)->Unit (benchmark::kMillisecond)->MinTime (1.0);

#include <benchmark/benchmark.h>

#include "processor/Thud2AudioProcessor.h"

#include <juce_events/juce_events.h>
#include <thread>

// The whole plug-in: ten seconds of audio at 48 kHz in blocks of 256 samples,
// a note every 250 ms, default parameters, stereo output. The counter "realtime"
// is seconds of audio per second of work (the target is at least 150).
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int seconds = 10;

    void waitForEnvelopeTables (Thud2AudioProcessor& processor)
    {
        for (int i = 0; i < 500; ++i)
        {
            if (std::abs (processor.getSubAmpEnvelope().getTable()[0] - 0.5f) < 1.0e-6f
                 && std::abs (processor.getSubPitchEnvelope().getTable()[0] - 0.5f) < 1.0e-6f)
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    void BM_WholePlugin (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        Thud2AudioProcessor processor;
        waitForEnvelopeTables (processor);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi, noMidi;
        const int notePeriod = (int) (rate * 0.25);
        const int totalBlocks = (int) (rate * seconds) / blockSize;

        for (auto _ : state)
        {
            for (int b = 0; b < totalBlocks; ++b)
            {
                const auto start = b * blockSize;
                const auto offset = (notePeriod - start % notePeriod) % notePeriod;
                midi.clear();

                if (offset < blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 110), offset);

                processor.processBlock (buffer, midi);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.counters["realtime"] = benchmark::Counter ((double) seconds * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate);
    }
}

BENCHMARK (BM_WholePlugin)->Unit (benchmark::kMillisecond)->MinTime (2.0);

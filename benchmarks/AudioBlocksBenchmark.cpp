// The audio thread's blocks while the message thread works, measured in a Release tree:
// - AudioBlocksDuringPresetLoads: a second thread plays blocks of 256 samples at 48 kHz
//   in real time (a note every 250 ms, as a device would ask for them) through a processor
//   with the factory library, while the message thread loads the factory presets one after
//   the other, as fast as it can, for two rounds. Counters: the longest block and the
//   99th percentile in ms, against the block's own duration (5.3 ms): target the longest
//   under a tenth of it; and the longest in the audio thread's own CPU time, which leaves
//   out the time a loaded machine gave to other threads meanwhile. Argument 0 plays
//   without loading presets, for comparison.
//   build-release/benchmarks/thud_benchmarks --benchmark_filter=AudioBlocks

#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"
#include "ProductIdentity.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
constexpr double audioRate = 48000.0;
constexpr int audioBlockSize = 256;

/** Plays blocks in real time on its own thread and keeps how long each one took. */
class RealTimeAudio
{
public:
    explicit RealTimeAudio (Thud2AudioProcessor& p) : processor (p)
    {
        durationsMs.reserve (1 << 16);
        cpuDurationsMs.reserve (1 << 16);
        thread = std::thread ([this] { run(); });
    }

    ~RealTimeAudio() { stop(); }

    void stop()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    std::vector<double> durationsMs, cpuDurationsMs;

private:
    static double threadCpuMs() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void run()
    {
        using clock = std::chrono::steady_clock;
        juce::AudioBuffer<float> buffer (2, audioBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        const auto period = std::chrono::duration_cast<clock::duration> (std::chrono::duration<double> (audioBlockSize / audioRate));
        const auto blocksPerNote = (int) (audioRate * 0.25) / audioBlockSize;
        auto next = clock::now();

        for (int block = 0; ! stopping.load(); ++block)
        {
            midi.clear();

            if (block % blocksPerNote == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);

            const auto start = clock::now();
            const auto cpuStart = threadCpuMs();
            processor.processBlock (buffer, midi);
            const auto cpuEnd = threadCpuMs();
            const auto end = clock::now();

            if (durationsMs.size() < durationsMs.capacity())
            {
                durationsMs.push_back (std::chrono::duration<double, std::milli> (end - start).count());
                cpuDurationsMs.push_back (cpuEnd - cpuStart);
            }

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    Thud2AudioProcessor& processor;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

void BM_AudioBlocksDuringPresetLoads (benchmark::State& state)
{
    const auto loading = state.range (0) != 0;
    thud::bench::TemporaryHome home { "thud-audio-blocks-benchmark" };
    juce::File (THUD_FACTORY_DIR).copyDirectoryTo (home.folder.getChildFile ("data").getChildFile (ProductIdentity::maker).getChildFile (ProductIdentity::name));

    juce::ScopedJuceInitialiser_GUI juce;
    thud::bench::TimedMessageLoop loop;
    double longest = 0.0, p99 = 0.0, longestCpu = 0.0;
    int loads = 0;

    for (auto _ : state)
    {
        auto processor = std::make_unique<Thud2AudioProcessor>();
        processor->loadDefaultPreset();
        processor->getWorker().waitUntilIdle (60000);
        processor->prepareToPlay (audioRate, audioBlockSize);

        auto presets = processor->getPresetManager().getFactoryFolder().findChildFiles (juce::File::findFiles, true, "*.preset");
        presets.sort();

        RealTimeAudio audio (*processor);
        const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;

        if (loading)
        {
            for (int round = 0; round < 2; ++round)
                for (const auto& preset : presets)
                {
                    processor->getPresetManager().loadPreset (preset);
                    ++loads;

                    // What the load queued for the message thread, as between two of a user's clicks.
                    while (juce::dispatchNextMessageOnSystemQueue (true))
                    {
                    }
                }
        }

        // At least two seconds of blocks in every case, and the worker's last loads done.
        loop.pumpUntil ([&] { return juce::Time::getMillisecondCounterHiRes() > end && processor->getWorker().isIdle(); });
        audio.stop();

        auto durations = audio.durationsMs;
        std::sort (durations.begin(), durations.end());

        if (! durations.empty())
        {
            longest = std::max (longest, durations.back());
            p99 = std::max (p99, durations[(size_t) ((double) (durations.size() - 1) * 0.99)]);
            longestCpu = std::max (longestCpu, *std::max_element (audio.cpuDurationsMs.begin(), audio.cpuDurationsMs.end()));
        }

        processor.reset();
    }

    state.counters["longest_block_ms"] = longest;
    state.counters["p99_block_ms"] = p99;
    state.counters["longest_block_cpu_ms"] = longestCpu;
    state.counters["block_budget_ms"] = 1000.0 * audioBlockSize / audioRate;
    state.counters["preset_loads"] = loads;
}
}

BENCHMARK (BM_AudioBlocksDuringPresetLoads)->Arg (0)->Arg (1)->Iterations (3)->Unit (benchmark::kMillisecond);

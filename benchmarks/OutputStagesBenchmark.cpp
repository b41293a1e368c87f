// Cost of the output chain's stages (clipper, compressor, equaliser,
// look-ahead limiter) on stereo blocks of 256 samples at 48 kHz, all on.
// Target: all four together under 25 ns per stereo sample on one core,
// measured in a Release tree (the flags the plug-in ships with).

#include <benchmark/benchmark.h>

#include "engine/LookAheadLimiter.h"
#include "engine/MasterCompressor.h"
#include "engine/MasterEq.h"
#include "engine/ThudClipper.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Times the output chain's four stages on a looping stereo test signal, one 256-sample block per
// iteration. makeHits builds each channel once. OutputStages sets up every stage in its
// constructor, and process runs the stages picked by the Stages bit mask in a fixed order:
// clipper, compressor, equaliser, limiter. runStages copies the next block of the signals into one
// reused buffer, so each iteration gets fresh input while the stages keep their state from block
// to block.
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// Bit flags, so one int can pick any set of stages; allStages is 1|2|4|8 = 15.
enum Stages
{
    clipperStage = 1,
    compressorStage = 2,
    eqStage = 4,
    limiterStage = 8,
    allStages = 15
};

/** Repeating decaying low sines with a noisy attack, peaking above full scale. */
std::vector<float> makeHits (int numSamples, float phaseOffset)
{
    std::vector<float> signal ((size_t) numSamples);
    // A fixed seed gives the same click noise on every run and on both channels, which differ only
    // by phaseOffset.
    juce::Random random (42);
    // One hit lasts 0.25 s, which is 12 000 samples at 48 kHz. The i % hitLength term restarts the
    // envelope, so 48 000 samples hold four hits.
    const auto hitLength = (int) (sampleRate * 0.25);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (float) (i % hitLength) / (float) sampleRate;
        // The 1.6 peak takes the signal over full scale, so the clipper and limiter have work to
        // do.
        const auto body = 1.6f * std::exp (-t * 12.0f) * std::sin (juce::MathConstants<float>::twoPi * 55.0f * t + phaseOffset);
        const auto click = std::exp (-t * 300.0f) * (random.nextFloat() - 0.5f);
        signal[(size_t) i] = body + click;
    }

    return signal;
}

struct OutputStages
{
    OutputStages (bool softClip)
    {
        clipper.prepare (blockSize);
        clipper.setAmount (0.6f);

        compressor.setSampleRate (sampleRate);
        compressor.setThreshold (-20.0f);
        compressor.setRatio (4.0f);
        compressor.setAttack (10.0f);
        compressor.setRelease (200.0f);

        // Indexed up to MasterEq::numBands, so this array must have at least that many entries.
        const float gainsDb[] = { 4.0f, -3.0f, 5.0f, 2.0f };

        for (int b = 0; b < MasterEq::numBands; ++b)
            eqSettings.setGainDb (b, gainsDb[b]);

        eq.prepare ((float) sampleRate);

        limiter.prepare (sampleRate);
        limiter.setThreshold (softClip ? -10.0f : -2.0f);
        limiter.setLookahead (2.5f);
    }

    void process (juce::AudioBuffer<float>& buffer, int stages)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        if (stages & clipperStage) clipper.process (buffer, blockSize);
        if (stages & compressorStage) compressor.processStereo (left, right, blockSize);
        if (stages & eqStage) eq.processStereo (left, right, blockSize);
        if (stages & limiterStage) limiter.processStereo (left, right, blockSize);
    }

    ThudClipper clipper;
    MasterCompressor compressor;
    MasterEq::Settings eqSettings;
    // eq is built from eqSettings, which is declared just above and so is initialised first.
    MasterEq eq { eqSettings };
    LookAheadLimiter limiter;
};

void runStages (benchmark::State& state, int stages, bool softClip)
{
    // 48000 / 256 gives 187 whole blocks, or 47 872 samples, so a block never reads past the end
    // of the signal.
    constexpr int signalLength = 48000 / blockSize * blockSize;
    const auto left = makeHits (signalLength, 0.0f);
    const auto right = makeHits (signalLength, 0.3f);

    OutputStages chain (softClip);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        const juce::ScopedNoDenormals noDenormals;   // as in the audio callback
        buffer.copyFrom (0, 0, left.data() + position, blockSize);
        buffer.copyFrom (1, 0, right.data() + position, blockSize);
        chain.process (buffer, stages);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[blockSize - 1]);

        // After the 187th block the position wraps back to 0.
        position = (position + blockSize) % signalLength;
    }

    // stereo samples per nanosecond, inverted
    state.counters["ns_per_stereo_sample"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

// The machine may be shared: compare the fastest of several repetitions
// (--benchmark_repetitions=10 --benchmark_report_aggregates_only=true).
#define THUD_OUTPUT_STAGES_BENCHMARK(name, stages, softClip) \
    BENCHMARK_CAPTURE (runStages, name, stages, softClip)    \
        ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })

// Both all-stage runs differ only in the limiter threshold (-2 dB here, -10 dB next). The last
// four runs time each stage alone.
THUD_OUTPUT_STAGES_BENCHMARK (allFourStages, allStages, false);
THUD_OUTPUT_STAGES_BENCHMARK (allFourStagesSoftClip, allStages, true);
THUD_OUTPUT_STAGES_BENCHMARK (clipper, clipperStage, false);
THUD_OUTPUT_STAGES_BENCHMARK (compressor, compressorStage, false);
THUD_OUTPUT_STAGES_BENCHMARK (equaliser, eqStage, false);
THUD_OUTPUT_STAGES_BENCHMARK (limiter, limiterStage, false);

#include "engine/DistortionWrapper.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <vector>

namespace
{
// One model of a wrapper on a stereo bus of 48 kHz in blocks of 256 samples: a 60 Hz
// sine of amplitude 0.5 with a decaying 2 kHz click, as a bass drum's sub and click reach
// the stage. Arguments: model index ("CLIP", "TUBE", "WAVE", "TAPE"), drive (1, 10, 100).
void distortionModel (benchmark::State& state)
{
    constexpr int blockSize = 256, numBlocks = 188;   // about one second
    constexpr double rate = 48000.0;

    std::vector<float> source ((size_t) (blockSize * numBlocks));

    for (size_t i = 0; i < source.size(); ++i)
    {
        const auto t = (double) i / rate;
        source[i] = (float) (0.5 * std::sin (2.0 * M_PI * 60.0 * t)
                             + 0.3 * std::exp (-t * 40.0) * std::sin (2.0 * M_PI * 2000.0 * t));
    }

    DistortionWrapper wrapper;
    wrapper.setSelectedIndex ((int) state.range (0));
    wrapper.setDrive ((float) state.range (1));
    wrapper.setTone (0.5f);
    wrapper.setMix (1.0f);

    auto left = source, right = source;
    int block = 0;

    const juce::ScopedNoDenormals noDenormals;   // as the audio callback runs the chain

    for (auto _ : state)
    {
        const auto offset = (size_t) (block * blockSize);
        std::copy_n (source.data() + offset, blockSize, left.data() + offset);
        std::copy_n (source.data() + offset, blockSize, right.data() + offset);
        wrapper.processStereo (left.data() + offset, right.data() + offset, blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        block = (block + 1) % numBlocks;
    }

    const auto* model = wrapper.getSelectedModel();
    state.SetLabel ((model->getShortName() + " drive " + juce::String (state.range (1))).toStdString());

    // the time of one stereo sample (one left and one right value)
    state.counters["per_stereo_sample"] = benchmark::Counter (blockSize,
                                                              benchmark::Counter::kIsIterationInvariantRate
                                                                  | benchmark::Counter::kInvert);
}
}

BENCHMARK (distortionModel)->ArgsProduct ({ { 0, 1, 2, 3 }, { 1, 10, 100 } });

#include "engine/DistortionTapeV1.h"
#include "engine/DistortionTestSupport.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace
{
using namespace thud::test;

/** The fundamental's gain of a 100 Hz sine through the wrapper's tape at the given drive. */
double smallSignalGain (float drive, double amplitude)
{
    auto wrapper = makeWrapper (DistortionWrapper::tape, drive, 0.5f, 1.0f);
    const auto output = processStereo (*wrapper, makeSine (100.0, amplitude, 2 * 44100, 44100.0));
    return amplitudeAt (output.data() + 44100, 44100, 100.0, 44100.0) / amplitude;
}

// small enough for the arctangent to be linear: the shelves cancel, the low-pass stays at
// 20 kHz, and what is left is 2/π (−3.92 dB) and the output gain 1 / sqrt (drive)
TEST (DistortionTapeV1, SmallSignalGainIsTwoOverPiTimesTheOutputGain)
{
    EXPECT_NEAR (decibels (smallSignalGain (1.0f, 1.0e-3)), decibels (2.0 / M_PI), 0.01);
    EXPECT_NEAR (decibels (2.0 / M_PI), -3.92, 0.005);

    // drive 100 on a hundredth of the input drives the saturation just as hard: the output is 100 × 0.1 as loud
    EXPECT_NEAR (decibels (smallSignalGain (100.0f, 1.0e-5)), decibels (10.0 * 2.0 / M_PI), 0.01);
}

TEST (DistortionTapeV1, LowPassClosesAsTheLevelRises)
{
    auto cutoffAt = [] (float lp, float level) {
        DistortionTapeV1 tape;
        tape.setParameters (1.0f, 0.0f, 0.0f, lp, 0.0f, 1.0f);
        tape.processMono (nullptr, 0);
        return tape.getLowPassCutoff (level);
    };

    auto written = [] (double e, double level)   // the cutoff as its level in dB defines it
    {
        const auto L = 20.0 * std::log10 (level);
        return L <= -10.0 ? 20000.0 : std::max (100.0, 20000.0 / std::pow (10.0, std::log10 (20000.0 / e) * (L + 10.0) / 10.0));
    };

    EXPECT_EQ (cutoffAt (0.5f, 0.0f), 20000.0f);
    EXPECT_EQ (cutoffAt (0.5f, 0.3162277f), 20000.0f);     // −10 dBFS
    EXPECT_NEAR (cutoffAt (0.5f, 1.0f), 9000.0f, 0.01f);   // 0 dBFS: the "LP" frequency
    EXPECT_NEAR (cutoffAt (0.0f, 1.0f), 4500.0f, 0.01f);
    EXPECT_NEAR (cutoffAt (1.0f, 1.0f), 13500.0f, 0.01f);
    EXPECT_EQ (cutoffAt (0.5f, 1000.0f), 100.0f);

    for (auto level : { 0.32f, 0.5f, 2.0f, 3.5f })
        EXPECT_NEAR (cutoffAt (0.5f, level), written (9000.0, level), 1.0e-5 * written (9000.0, level)) << level;
}

// Without feedback the tape works out stretches of its output ahead of the frame; with
// any feedback at all it goes frame by frame. Both, in any block size, give one output.
TEST (DistortionTapeV1, RunningAheadChangesNothing)
{
    auto render = [] (float feedback, int blockSize) {
        DistortionTapeV1 tape;
        tape.setParameters (10.0f, feedback, 0.0f, 0.3f, 0.0f, 0.8f);
        auto left = makeSine (100.0, 0.5, 4096, 44100.0), right = makeSine (70.0, 0.3, 4096, 44100.0);

        for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
            tape.processStereo (left.data() + start, right.data() + start, (int) std::min ((size_t) blockSize, left.size() - start));

        left.insert (left.end(), right.begin(), right.end());
        return left;
    };

    const auto ahead = render (0.0f, 256);

    for (const auto& other : { render (1.0e-30f, 256), render (0.0f, 37), render (0.0f, 1000) })
        for (size_t i = 0; i < ahead.size(); ++i)
            ASSERT_NEAR (other[i], ahead[i], 1.0e-6f) << i;
}

TEST (DistortionTapeV1, UniformDrawsHaveAFiniteLogarithm)
{
    EXPECT_EQ (DistortionTapeV1::uniformFromBits (0), 1.0 / 4294967296.0);
    EXPECT_EQ (DistortionTapeV1::uniformFromBits (0xffffffffu), 1.0);
    EXPECT_TRUE (std::isfinite (std::log (DistortionTapeV1::uniformFromBits (0))));
}

// Every tape is seeded differently, so any noise would make two tapes differ.
TEST (DistortionTapeV1, HissOnlyWhenAsked)
{
    auto render = [] (float hiss) {
        DistortionTapeV1 tape;
        tape.setParameters (1.0f, 0.0f, 0.0f, 0.5f, hiss, 1.0f);
        auto left = makeSine (100.0, 0.2, 8192, 44100.0), right = left;

        for (size_t start = 0; start < left.size(); start += 512)
            tape.processStereo (left.data() + start, right.data() + start, 512);

        EXPECT_EQ (left, right);   // both channels receive the same noise
        return left;
    };

    EXPECT_EQ (render (0.0f), render (0.0f));

    const auto a = render (1.0f), b = render (1.0f);
    EXPECT_NE (a, b);
    // Gaussian hiss has no hard bound: what matters is that every draw stays finite.
    EXPECT_TRUE (std::all_of (a.begin(), a.end(), [] (float y) { return std::isfinite (y) && std::abs (y) < 10.0f; }));
}
}

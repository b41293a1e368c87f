/*
 * Tests the tube drive stage of the distortion engine. Silence must stay near zero, both after
 * construction and after a steady input, for each tube chosen by the last setParameters argument.
 * Grid current must switch on just above its threshold, and make-up gain must fall to unity as
 * drive rises. The sign of a rising ramp must survive, and a non-finite input must not stop the
 * stage from settling again. Some tests go through the wrapper's stereo path via the shared
 * helpers; others drive the stage directly in mono blocks of 256.
 */
#include "engine/DistortionTubeDrive.h"
#include "engine/DistortionTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace thud::test;

// Largest absolute sample from index from onward; a from at or past the end returns 0. Later tests
// pass 882 to ignore the first samples while the stage settles.
float peakOf (const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0.0f;

    for (auto i = from; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

// Takes the samples by value and processes the copy in place, in blocks of at most 256 with a
// shorter last block: 44100 samples give 172 full blocks and one of 68.
std::vector<float> processMono (DistortionTubeDrive& tube, std::vector<float> samples)
{
    for (size_t start = 0; start < samples.size(); start += 256)
        tube.processMono (samples.data() + start, (int) std::min ((size_t) 256, samples.size() - start));

    return samples;
}

// The stage starts at its rest point, DC blocker included, so a silent input never
// thumps (without it the first block would jump to about +9 dBFS).
TEST (DistortionTubeDrive, SilenceFromConstructionDoesNotThump)
{
    // Drive 1, 10 and 100 are the bottom, middle and top of the range driveForNormalisedValue maps
    // to. A second of zeros must stay below 1e-4, which is -80 dBFS.
    for (auto drive : { 1.0f, 10.0f, 100.0f })
    {
        auto wrapper = makeWrapper (DistortionWrapper::tubeDrive, drive, 0.5f, 1.0f);
        const auto output = processStereo (*wrapper, std::vector<float> (44100));

        EXPECT_LT (peakOf (output), 1.0e-4f) << "drive " << drive;
    }
}

TEST (DistortionTubeDrive, EachTubeSettlesFromItsOwnRestPoint)
{
    DistortionTubeDrive tube;
    // A steady 0.5 first moves every state off rest, so each tube below must settle from a
    // disturbed state rather than from construction.
    processMono (tube, std::vector<float> (4096, 0.5f));

    // The last setParameters argument picks the tube: 0.25 gives index 0, 0.4 gives index 1 and
    // 1.0 gives index 2, as getTubeIndex confirms.
    for (auto [position, index] : { std::pair { 0.25f, 0 }, std::pair { 0.4f, 1 }, std::pair { 1.0f, 2 } })
    {
        tube.setParameters (10.0f, 0.0f, 0.0f, 0.0f, 0.5f, position);
        const auto output = processMono (tube, std::vector<float> (44100));

        EXPECT_EQ (tube.getTubeIndex(), index);
        // A tube switch may leave a small transient under 1e-2, but after the first 882 samples
        // the output must be below 1e-4.
        EXPECT_LT (peakOf (output), 1.0e-2f) << "tube " << index;
        EXPECT_LT (peakOf (output, 882), 1.0e-4f) << "tube " << index;
    }
}

TEST (DistortionTubeDrive, GridCurrentFlowsOnlyAboveItsThreshold)
{
    // at rest, with a silent input, the grid sits at minus the cathode voltage: no grid current
    for (const auto& tube : DistortionTubeDrive::tubes)
    {
        // Minus each tube's rest cathode voltage is the grid voltage at rest with a silent input.
        // It must lie below -0.2511, where gridCurrent returns exactly zero.
        EXPECT_LT (-tube.restCathodeVoltage, -0.2511f);
        EXPECT_EQ (DistortionTubeDrive::gridCurrent (-tube.restCathodeVoltage), 0.0f);
    }

    // The threshold is a double, and rounding it to float can land just above it. In that case
    // nextafter steps one float down, leaving the largest float not above the threshold.
    auto atThreshold = (float) DistortionTubeDrive::gridCurrentThreshold;

    if ((double) atThreshold > DistortionTubeDrive::gridCurrentThreshold)
        atThreshold = std::nextafter (atThreshold, -1.0f);

    EXPECT_EQ (DistortionTubeDrive::gridCurrent (atThreshold), 0.0f);
    // Exactly at the threshold the current is zero, and the next float toward zero already draws
    // current, so the switch-on sits at the threshold itself.
    EXPECT_NE (DistortionTubeDrive::gridCurrent (std::nextafter (atThreshold, 0.0f)), 0.0f);
    EXPECT_NEAR (DistortionTubeDrive::gridCurrent (0.0f), 5.0e-6f * 0.22971919f, 1.0e-12f);
}

TEST (DistortionTubeDrive, MakeUpFallsWithDriveToUnity)
{
    // Drive 1 gets about 3.98107, which is 10^(12/20), a 12 dB lift. From drive 10 up the make-up
    // gain is exactly 1.
    EXPECT_NEAR (DistortionTubeDrive::makeUpGain (1.0f), 3.98107f, 1.0e-5f);
    EXPECT_EQ (DistortionTubeDrive::makeUpGain (10.0f), 1.0f);
    EXPECT_EQ (DistortionTubeDrive::makeUpGain (100.0f), 1.0f);
}

TEST (DistortionTubeDrive, KeepsThePolarityOfItsInput)
{
    for (auto sign : { 1.0f, -1.0f })
    {
        auto wrapper = makeWrapper (DistortionWrapper::tubeDrive, 10.0f, 0.5f, 1.0f);
        // A second of silence first brings the stage to rest, so the ramp starts from a settled
        // state.
        processStereo (*wrapper, std::vector<float> (44100));

        // The ramp rises from 0 to just under 0.2 over 441 samples, 10 ms at the wrapper's 44100
        // Hz. The last output must keep the input's sign and exceed 0.02 in magnitude.
        std::vector<float> step (441);

        for (size_t i = 0; i < step.size(); ++i)
            step[i] = sign * 0.2f * (float) i / (float) step.size();

        const auto output = processStereo (*wrapper, step);
        EXPECT_GT (sign * output.back(), 0.02f) << "sign " << sign;
    }
}

// the cathode, current and DC states are never flushed: a lost value resets the stage
TEST (DistortionTubeDrive, RecoversFromANonFiniteInput)
{
    // NaN and infinity each fill one 256-sample block of a fresh stage. The following second of
    // silence must be finite throughout and below 1e-4 after 882 samples.
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        DistortionTubeDrive tube;
        tube.setParameters (10.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
        processMono (tube, std::vector<float> (256, bad));

        const auto output = processMono (tube, std::vector<float> (44100));
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float y) { return std::isfinite (y); }));
        EXPECT_LT (peakOf (output, 882), 1.0e-4f);
    }
}
}

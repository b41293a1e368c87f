/*
 * Tests the master compressor. setSampleRate, setThreshold, setRatio, setAttack and setRelease
 * configure it; processStereo and processMono compress blocks in place, and getCurrentGain reports
 * its gain. The checks cover the static curve with steady input, transparency at ratio 1,
 * detection from the mid signal of the two channels, the attack and release time constants,
 * pass-through before a rate is set, and reset.
 */
#include <gtest/gtest.h>

#include "engine/MasterCompressor.h"

#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

namespace
{
// Every test that configures the compressor runs it at 48 kHz, and the time-constant checks depend
// on this rate.
constexpr double compressorRate = 48000.0;

float dbToGain (float db) { return std::pow (10.0f, db / 20.0f); }
// abs lets negative outputs be measured as well; a zero gain gives minus infinity.
float gainToDb (float g) { return 20.0f * std::log10 (std::abs (g)); }

void configure (MasterCompressor& c, float thresholdDb, float ratio, float attackMs = 10.0f, float releaseMs = 200.0f)
{
    c.setSampleRate (compressorRate);
    c.setThreshold (thresholdDb);
    c.setRatio (ratio);
    c.setAttack (attackMs);
    c.setRelease (releaseMs);
}

/** Runs a constant level through the compressor for a second; returns the last output sample. */
float settledDcOutput (MasterCompressor& c, float level, bool stereo)
{
    // 100 blocks of 480 samples make 48000 samples, one second at the rate. Each block is refilled
    // because processing overwrites it in place.
    std::vector<float> left (480), right (480);

    for (int block = 0; block < 100; ++block)
    {
        std::fill (left.begin(), left.end(), level);
        std::fill (right.begin(), right.end(), level);

        if (stereo)
            c.processStereo (left.data(), right.data(), (int) left.size());
        else
            c.processMono (left.data(), (int) left.size());

        // Equal inputs on both channels must give equal outputs in every block.
        if (stereo)
            EXPECT_EQ (left.back(), right.back());
    }

    return left.back();
}
}

TEST (MasterCompressor, StaticCurveWithSteadyInput)
{
    struct Case
    {
        float thresholdDb, ratio, inDb, outDb;
        bool stereo;
    };

    // Above the threshold the output rises by 1/ratio dB for each input dB. With threshold -20 and
    // ratio 4, an input of -8 gives -20 + 12/4 = -17. With threshold -30 and ratio 10, an input of
    // -6 gives -30 + 24/10 = -27.6.
    const Case cases[] = {
        { -20.0f, 4.0f, -8.0f, -17.0f, true },
        { -20.0f, 4.0f, -8.0f, -17.0f, false },
        { -20.0f, 4.0f, -30.0f, -30.0f, true },   // below the threshold
        { -10.0f, 2.0f, 0.0f, -5.0f, true },
        { -30.0f, 10.0f, -6.0f, -27.6f, false },
        { -20.0f, 1.0f, -2.0f, -2.0f, true },   // ratio 1: no gain change at any level
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("threshold %g ratio %g in %g %s", t.thresholdDb, t.ratio, t.inDb,
                                               t.stereo ? "stereo" : "mono")
                          .toStdString());
        MasterCompressor c;
        configure (c, t.thresholdDb, t.ratio);

        EXPECT_NEAR (gainToDb (settledDcOutput (c, dbToGain (t.inDb), t.stereo)), t.outDb, 0.01f);
        // The reported gain in dB is output minus input: -17 - (-8) = -9 dB.
        EXPECT_NEAR (gainToDb (c.getCurrentGain()), t.outDb - t.inDb, 0.01f);
    }
}

TEST (MasterCompressor, RatioOneIsTransparentOnceSettled)
{
    MasterCompressor c;
    configure (c, -40.0f, 1.0f);

    juce::Random random (7);
    std::vector<float> left (256), right (256);

    for (int block = 0; block < 200; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = random.nextFloat() * 2.0f - 1.0f;
            right[i] = random.nextFloat() * 2.0f - 1.0f;
        }

        auto expectedLeft = left, expectedRight = right;
        c.processStereo (left.data(), right.data(), (int) left.size());
        // At ratio 1 the reported gain is exactly 1 from the first block, even while the output
        // has not yet settled.
        EXPECT_EQ (c.getCurrentGain(), 1.0f);

        // The gain smoother starts from its reset state; once settled the
        // gain is 1 to within the float precision of its coefficients.
        if (block < 20)
            continue;

        for (size_t i = 0; i < left.size(); ++i)
        {
            // Each sample must match its input within a relative tolerance of 1e-5.
            ASSERT_NEAR (left[i], expectedLeft[i], 1.0e-5f * std::abs (expectedLeft[i]));
            ASSERT_NEAR (right[i], expectedRight[i], 1.0e-5f * std::abs (expectedRight[i]));
        }
    }
}

TEST (MasterCompressor, DetectsTheMidSignalOfBothChannels)
{
    // L = -R has no mid signal, so it passes; L = R of the same level is compressed.
    for (const auto sign : { -1.0f, 1.0f })
    {
        SCOPED_TRACE (sign);
        MasterCompressor c;
        configure (c, -40.0f, 10.0f);

        std::vector<float> left (480), right (480);
        auto minGain = 1.0f;

        for (int block = 0; block < 50; ++block)
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                // A sine with peak 0.9 lies far above the -40 dB threshold; right copies left with
                // the chosen sign.
                left[i] = 0.9f * (float) std::sin (0.05 * (double) (block * 480 + (int) i));
                right[i] = sign * left[i];
            }

            const auto input = left;
            c.processStereo (left.data(), right.data(), (int) left.size());
            // Records the lowest gain reported over all 50 blocks.
            minGain = std::min (minGain, c.getCurrentGain());

            if (sign < 0.0f && block >= 20)
                for (size_t i = 0; i < left.size(); ++i)
                    ASSERT_NEAR (left[i], input[i], 1.0e-5f * std::abs (input[i]));
        }

        // Anti-phase input must never move the gain off 1, while in-phase input must pull it below
        // -20 dB.
        if (sign < 0.0f)
            EXPECT_EQ (minGain, 1.0f);
        else
            EXPECT_LT (minGain, dbToGain (-20.0f));
    }
}

TEST (MasterCompressor, FollowerTimeConstantsAreMillisecondsOverTwoPi)
{
    // Ratio 2 makes the static gain (envelope / threshold)^-0.25, so the
    // envelope can be read back from the gain: envelope = threshold * gain^-4.
    constexpr float thresholdDb = -60.0f, attackMs = 10.0f, releaseMs = 200.0f, level = 0.5f;
    // The threshold is taken as a power, 10^(-60/10) = 1e-6, matching a target of 0.25, the power
    // of a steady 0.5.
    const auto thresholdPower = std::pow (10.0f, thresholdDb / 10.0f);
    const auto target = level * level;

    MasterCompressor c;
    configure (c, thresholdDb, 2.0f, attackMs, releaseMs);

    const auto envelope = [&] { return thresholdPower * std::pow (c.getCurrentGain(), -4.0f); };

    // Feeds one sample at a time and counts the samples until the envelope reaches crossing. When
    // falling, it also stops once the gain is back at 1. It returns -1 if a whole second passes
    // first.
    const auto samplesToCross = [&] (float input, float crossing, bool rising) {
        for (int n = 0; n < (int) compressorRate; ++n)
        {
            float l = input, r = input;
            c.processStereo (&l, &r, 1);

            if (rising ? envelope() >= crossing : (c.getCurrentGain() == 1.0f || envelope() <= crossing))
                return n + 1;
        }

        return -1;
    };

    // Expected time constant in samples: 10 ms gives 48000 * 0.01 / (2 pi), about 76.4, and 200 ms
    // gives about 1527.9.
    const auto tau = [] (float ms) { return compressorRate * ms / (1000.0 * juce::MathConstants<double>::twoPi); };

    // Rising from rest, a one-pole follower reaches 1 - e^-1 of its target after tau samples; the
    // check allows 1.5 samples of slack.
    EXPECT_NEAR (samplesToCross (level, target * (1.0f - std::exp (-1.0f)), true), tau (attackMs), 1.5);

    // A further second at the same level settles the envelope at its target before the release is
    // timed.
    for (int n = 0; n < (int) compressorRate; ++n)
    {
        float l = level, r = level;
        c.processStereo (&l, &r, 1);
    }

    // Falling to silence, the envelope must pass e^-1 of the target after the release tau.
    EXPECT_NEAR (samplesToCross (0.0f, target * std::exp (-1.0f), false), tau (releaseMs), 1.5);
}

TEST (MasterCompressor, PassesAudioUntouchedUntilTheRateIsKnown)
{
    MasterCompressor c;
    c.setThreshold (-40.0f);
    c.setRatio (8.0f);

    std::vector<float> left (256, 0.9f), right (256, -0.5f), mono (256, 0.7f);
    c.processStereo (left.data(), right.data(), 256);
    // With no rate set, both paths pass the audio exactly and the gain stays 1, despite threshold
    // -40 and ratio 8.
    c.processMono (mono.data(), 256);

    EXPECT_EQ (left, std::vector<float> (256, 0.9f));
    EXPECT_EQ (right, std::vector<float> (256, -0.5f));
    EXPECT_EQ (mono, std::vector<float> (256, 0.7f));
    EXPECT_EQ (c.getCurrentGain(), 1.0f);

    // Setting the rate alone is enough for the next block to compress, and its output must be
    // finite.
    c.setSampleRate (compressorRate);
    c.processStereo (left.data(), right.data(), 256);

    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x));

    EXPECT_LT (c.getCurrentGain(), 1.0f);
}

TEST (MasterCompressor, ResetReturnsTheGainToOneAndSilenceStaysSilent)
{
    MasterCompressor c;
    configure (c, -30.0f, 4.0f);
    settledDcOutput (c, 0.9f, true);
    ASSERT_LT (c.getCurrentGain(), 1.0f);

    // reset returns the gain straight to 1 after a loud second has pulled it down.
    c.reset();
    EXPECT_EQ (c.getCurrentGain(), 1.0f);

    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    // Zero input after reset keeps the gain at 1 and the output at exact zeros.
    c.processStereo (left.data(), right.data(), 256);

    EXPECT_EQ (c.getCurrentGain(), 1.0f);
    EXPECT_EQ (left, std::vector<float> (256, 0.0f));
}

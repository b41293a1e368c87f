/*
 * Tests the look-ahead limiter. prepare sets the rate, setThreshold and setLookahead may be called
 * at any time, and processStereo or processMono process blocks in place. The signal is delayed by
 * the look-ahead and raised by a ceiling gain of 10^(-threshold/20) * 0.99999. Both channels are
 * limited with one shared gain, then finished with a tanh soft clip at thresholds of -8 dB and
 * below, or a hard clip above. Further checks: output never exceeds full scale, mono matches the
 * left channel of stereo, audio is untouched before prepare, and settings can change from another
 * thread during processing.
 */
#include <gtest/gtest.h>

#include "engine/LookAheadLimiter.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** Runs both channels through the limiter in blocks of 256 samples. */
void processInBlocks (LookAheadLimiter& limiter, std::vector<float>& left, std::vector<float>& right)
{
    // Blocks of 256 with a shorter last block; left and right must be the same size.
    for (size_t start = 0; start < left.size(); start += 256)
    {
        const auto n = (int) std::min<size_t> (256, left.size() - start);
        limiter.processStereo (left.data() + start, right.data() + start, n);
    }
}

/** The outputs after a second of constant input. */
std::pair<float, float> settledOutput (LookAheadLimiter& limiter, float left, float right)
{
    // 48000 samples is one second at 48 kHz, long enough for the gain smoother to settle; only the
    // final samples are returned.
    std::vector<float> l (48000, left), r (48000, right);
    processInBlocks (limiter, l, r);
    return { l.back(), r.back() };
}

std::unique_ptr<LookAheadLimiter> makeLimiter (double rate, float thresholdDb)
{
    auto limiter = std::make_unique<LookAheadLimiter>();
    limiter->prepare (rate);
    limiter->setThreshold (thresholdDb);
    return limiter;
}
}

TEST (LookAheadLimiter, LatencyIsTheLookaheadInSamplesAndDelaysTheSignal)
{
    struct Case
    {
        double rate;
        float lookaheadMs;
        int samples;
    };

    // Latency is the look-ahead in whole samples, truncated. 5 ms at 44100 Hz is 220.5, giving
    // 220, and 2.5 ms is 110.25, giving 110. At 1 MHz, 5 ms would be 5000 samples but stops at
    // 4095, the delay line's limit.
    const Case cases[] = {
        { 44100.0, 5.0f, 220 }, { 44100.0, 2.5f, 110 }, { 44100.0, 0.0f, 0 }, { 48000.0, 5.0f, 240 }, { 48000.0, 2.5f, 120 }, { 48000.0, 0.0f, 0 }, { 1000000.0, 5.0f, 4095 },   // longer than the delay lines
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("%g Hz, %g ms", t.rate, t.lookaheadMs).toStdString());
        auto limiter = makeLimiter (t.rate, -2.0f);
        limiter->setLookahead (t.lookaheadMs);

        EXPECT_EQ (limiter->getLatencySamples(), t.samples);

        // An impulse below the threshold comes out delayed, raised by the ceiling gain
        // (late enough for the gain smoother to have settled at the new rate; its unity
        // gain holds to the float precision of its coefficients, about 1e-4 at 1 MHz).
        constexpr int impulseAt = 2000;
        // The left and right impulses differ in sign and size, so each channel must keep its own
        // value under the one shared gain.
        std::vector<float> left (8192, 0.0f), right (8192, 0.0f);
        left[impulseAt] = 0.5f;
        right[impulseAt] = -0.25f;
        processInBlocks (*limiter, left, right);

        // At threshold -2 dB the ceiling gain is 10^(2/20) * 0.99999, about 1.2589, so the 0.5
        // impulse comes out near 0.629.
        const auto ceiling = std::pow (10.0f, 2.0f / 20.0f) * 0.99999f;
        const auto peakAt = std::max_element (left.begin(), left.end()) - left.begin();
        // The peak's position shows the delay equals the reported latency, sample for sample.
        EXPECT_EQ (peakAt, impulseAt + t.samples);
        EXPECT_NEAR (left[(size_t) peakAt], 0.5f * ceiling, 1.0e-4f);
        EXPECT_NEAR (right[(size_t) peakAt], -0.25f * ceiling, 0.5e-4f);
        EXPECT_EQ (limiter->getLatencySamples(), t.samples);
    }
}

TEST (LookAheadLimiter, OutputNeverExceedsFullScale)
{
    juce::Random random (11);

    // The thresholds straddle the switch between soft and hard clip at -8 and -7.9 dB, and the
    // look-ahead values include none at all.
    for (const auto thresholdDb : { 0.0f, -2.0f, -7.9f, -8.0f, -20.0f })
    {
        for (const auto lookaheadMs : { 0.0f, 2.5f, 5.0f })
        {
            SCOPED_TRACE (juce::String::formatted ("threshold %g, look-ahead %g", thresholdDb, lookaheadMs).toStdString());
            auto limiter = makeLimiter (48000.0, thresholdDb);
            limiter->setLookahead (lookaheadMs);

            std::vector<float> left (24000), right (24000);

            for (size_t i = 0; i < left.size(); ++i)
            {
                // bursts of loud noise between quiet stretches
                const auto loudness = (i / 3000) % 2 == 0 ? 10.0f : 0.05f;
                left[i] = loudness * (random.nextFloat() * 2.0f - 1.0f);
                right[i] = loudness * (random.nextFloat() * 2.0f - 1.0f);
            }

            processInBlocks (*limiter, left, right);

            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_LE (std::abs (left[i]), 1.0f) << i;
                ASSERT_LE (std::abs (right[i]), 1.0f) << i;
            }
        }
    }
}

TEST (LookAheadLimiter, SteadyLevelsWithSoftAndHardClip)
{
    struct Case
    {
        float thresholdDb, input;
        bool softClip;
        float expected;
    };
    // Ceiling gain for a threshold: -10 dB gives 10^0.5 * 0.99999, about 3.162.
    const auto ceiling = [] (float thresholdDb) { return std::pow (10.0f, -thresholdDb / 20.0f) * 0.99999f; };

    // A loud input settles at the threshold times the ceiling gain, which is 0.99999, before the
    // final clip. Soft clip therefore gives tanh(0.99999) and hard clip 0.99999. At -2 dB an input
    // of -3 hard clips to -0.99999, keeping its sign.
    const Case cases[] = {
        { -10.0f, 0.8f, true, std::tanh (0.99999f) },   // limited to the threshold, then tanh
        { -8.0f, 0.8f, true, std::tanh (0.99999f) },
        { -7.9f, 0.8f, false, 0.99999f },                              // hard clip from -7.9 dB up
        { -10.0f, 0.1f, true, std::tanh (0.1f * ceiling (-10.0f)) },   // below the threshold: raised only
        { -2.0f, 0.5f, false, 0.5f * ceiling (-2.0f) },
        { -2.0f, -3.0f, false, -0.99999f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("threshold %g, input %g", t.thresholdDb, t.input).toStdString());
        auto limiter = makeLimiter (48000.0, t.thresholdDb);
        // The clip type follows from the threshold alone, before any audio runs.
        EXPECT_EQ (limiter->isSoftClipping(), t.softClip);

        const auto [left, right] = settledOutput (*limiter, t.input, t.input);
        EXPECT_NEAR (left, t.expected, 2.0e-5f);
        // Equal inputs must give equal channels.
        EXPECT_EQ (left, right);
    }
}

TEST (LookAheadLimiter, TheLargerPeakOfEitherChannelDrivesBoth)
{
    // Threshold -6 dB: a peak of 0.9 in either channel, of either sign, sets the gain for both.
    const std::pair<float, float> inputs[] = { { 0.3f, -0.9f }, { -0.9f, 0.3f }, { 0.9f, 0.3f } };

    // The 0.9 peak sets the gain to 10^(-6/20)/0.9, about 0.5569. After the ceiling gain of
    // 10^(6/20) * 0.99999, the 0.9 channel comes out at 0.99999 and the 0.3 channel at a third of
    // that, keeping its sign.
    for (const auto& [inLeft, inRight] : inputs)
    {
        SCOPED_TRACE (juce::String::formatted ("%g / %g", inLeft, inRight).toStdString());
        auto limiter = makeLimiter (48000.0, -6.0f);
        const auto [left, right] = settledOutput (*limiter, inLeft, inRight);

        EXPECT_NEAR (left, inLeft / 0.9f * 0.99999f, 1.0e-5f);
        EXPECT_NEAR (right, inRight / 0.9f * 0.99999f, 1.0e-5f);
        EXPECT_NEAR (limiter->getSmoothedGain(), std::pow (10.0f, -6.0f / 20.0f) / 0.9f, 1.0e-5f);
    }
}

TEST (LookAheadLimiter, MonoMatchesTheLeftChannelOfStereo)
{
    auto stereo = makeLimiter (44100.0, -12.0f);
    auto mono = makeLimiter (44100.0, -12.0f);

    juce::Random random (3);
    // The right channel is silent, so the left always holds the larger peak and the stereo gain is
    // what mono derives from left alone.
    std::vector<float> left (4096), right (4096, 0.0f);

    for (auto& x : left)
        x = 2.0f * (random.nextFloat() - 0.5f);

    auto monoData = left;
    processInBlocks (*stereo, left, right);

    // 4096 samples is exactly 16 blocks of 256, so mono sees the same block boundaries as
    // processInBlocks.
    for (size_t start = 0; start < monoData.size(); start += 256)
        mono->processMono (monoData.data() + start, 256);

    // The mono output must be bit-exact with the stereo left channel.
    EXPECT_EQ (monoData, left);
}

TEST (LookAheadLimiter, DoesNothingBeforePrepare)
{
    LookAheadLimiter limiter;
    limiter.setThreshold (-20.0f);

    juce::Random random (5);
    std::vector<float> left (1024), right (1024);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 4.0f * (random.nextFloat() - 0.5f);
        right[i] = 4.0f * (random.nextFloat() - 0.5f);
    }

    auto expectedLeft = left, expectedRight = right;
    processInBlocks (limiter, left, right);
    // Unprepared, processMono must leave the right channel unchanged as well.
    limiter.processMono (right.data(), (int) right.size());

    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
    EXPECT_EQ (limiter.getSmoothedGain(), 1.0f);
    EXPECT_EQ (limiter.getLatencySamples(), 110);   // 2.5 ms at the default 44100 Hz
}

TEST (LookAheadLimiter, SettingsAndLatencyFromAnotherThreadWhileProcessing)
{
    auto limiter = makeLimiter (48000.0, -2.0f);
    std::atomic<bool> done { false };

    // The other thread toggles threshold and look-ahead on each pass and reads the latency. At 48
    // kHz the latency must always be 240 or 120, the values for 5 ms and 2.5 ms, never anything
    // else.
    std::thread other ([&] {
        for (int i = 0; ! done; ++i)
        {
            limiter->setThreshold (i % 2 == 0 ? -12.0f : -1.0f);
            limiter->setLookahead (i % 3 == 0 ? 5.0f : 2.5f);
            const auto latency = limiter->getLatencySamples();
            ASSERT_TRUE (latency == 240 || latency == 120) << latency;
        }
    });

    juce::Random random (13);
    std::vector<float> left (256), right (256);

    // 400 blocks of noise up to 1.5 run while the settings change, and every left sample must stay
    // within full scale.
    for (int block = 0; block < 400; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = 3.0f * (random.nextFloat() - 0.5f);
            right[i] = 3.0f * (random.nextFloat() - 0.5f);
        }

        limiter->processStereo (left.data(), right.data(), 256);

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_LE (std::abs (left[i]), 1.0f);
    }

    // The other thread stops only after processing ends, so setting changes overlap every block.
    done = true;
    other.join();
}

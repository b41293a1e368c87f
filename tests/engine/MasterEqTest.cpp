/*
 * Tests a multi-band master equaliser through its audio output, its drawn response curves and
 * exact comparison with juce::IIRFilter chains, including bypass, parameter ramps, frequency
 * clamping near half the rate, rate changes, copies and use from two threads. Each test writes
 * band parameters into a MasterEq::Settings object that the equaliser was built on. No explicit
 * update call follows, so the next processed block or curve query sees the change. measureGainDb
 * is the common probe. It streams a signal through processStereo in blocks and compares RMS levels
 * over the last second only, after start-up transients and ramps have died away.
 */
#include <gtest/gtest.h>

#include "engine/MasterEq.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// Converts an amplitude ratio to dB. A ratio of 4 gives 20 × log10 (4) ≈ 12.04 dB, and a ratio of
// 0 gives minus infinity.
float toDb (double ratio) { return (float) (20.0 * std::log10 (ratio)); }

/** Feeds two seconds of a signal through the equaliser in stereo blocks of 256
    and returns the output/input level ratio over the last second, in dB. */
float measureGainDb (MasterEq& eq, double rate, std::function<float (int)> signal)
{
    // Two seconds are run but only the last one is measured. At 48000 Hz that is 96000 samples in
    // total, of which the final 48000 count.
    const auto total = (int) (2 * rate), window = (int) rate;
    std::vector<float> left (256), right (256);
    double inPower = 0.0, outPower = 0.0;

    for (int start = 0; start < total; start += 256)
    {
        // The last block can be short. At 44100 Hz the total is 88200 = 344 × 256 + 136, so the
        // final block holds 136 samples.
        const auto n = std::min (256, total - start);

        // Both channels get the same input, so the equality check below catches any difference in
        // how the two channels are filtered.
        for (int i = 0; i < n; ++i)
            left[(size_t) i] = right[(size_t) i] = signal (start + i);

        eq.processStereo (left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ (left[(size_t) i], right[(size_t) i]);

            // Only samples in the final window add to the powers. The earlier ones just bring the
            // filters to a steady state.
            if (start + i >= total - window)
            {
                inPower += juce::square ((double) signal (start + i));
                outPower += juce::square ((double) left[(size_t) i]);
            }
        }
    }

    // The square root of the power ratio is the RMS ratio, and toDb turns it into the measured
    // gain.
    return toDb (std::sqrt (outPower / inPower));
}

float measureSineGainDb (MasterEq& eq, double rate, double hz)
{
    // The sample index runs over the whole signal rather than per block, so the sine stays
    // phase-continuous across block boundaries.
    return measureGainDb (eq, rate, [=] (int n) { return 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / rate); });
}

// All four band parameters are written every time. Because bypassed defaults to false, a call
// without it switches the band back on.
void setSettingsBand (MasterEq::Settings& settings, int band, float hz, float q, float gainDb, bool bypassed = false)
{
    settings.setFrequency (band, hz);
    settings.setQ (band, q);
    settings.setGainDb (band, gainDb);
    settings.setBypassed (band, bypassed);
}

// settings is declared before eq, so it is constructed first and already exists when eq is built
// on it. setBand therefore changes what eq uses.
struct MasterEqTest : public ::testing::Test
{
    void setBand (int band, float hz, float q, float gainDb, bool bypassed = false)
    {
        setSettingsBand (settings, band, hz, q, gainDb, bypassed);
    }

    MasterEq::Settings settings;
    MasterEq eq { settings };
};
}

// The defaults are checked before any prepare. The flat response at 1000 Hz is checked only once a
// rate is known.
TEST_F (MasterEqTest, StartsFlatAtTheDefaultFrequencies)
{
    const float frequencies[] = { 50.0f, 200.0f, 1000.0f, 5000.0f };

    for (int b = 0; b < MasterEq::numBands; ++b)
    {
        EXPECT_EQ (eq.getBandFreq (b), frequencies[b]);
        EXPECT_EQ (MasterEq::getDefaultFrequency (b), frequencies[b]);
        EXPECT_EQ (eq.getBandQ (b), 0.707f);
        EXPECT_EQ (eq.getBandGain (b), 1.0f);
        EXPECT_FALSE (eq.isBandBypassed (b));
    }

    eq.prepare (48000.0f);
    EXPECT_NEAR (eq.getResponseDb (1000.0f), 0.0f, 1.0e-4f);
}

TEST_F (MasterEqTest, PeakBandGivesItsGainAtItsCentre)
{
    struct Case
    {
        int band;
        float gainDb, q;
    };
    // The cases cover boost and cut, narrow and wide Q, and a large 25 dB boost at a very low Q.
    const Case cases[] = { { 1, 6.0f, 0.707f }, { 2, 6.0f, 4.0f }, { 1, -12.0f, 1.5f }, { 2, 25.0f, 0.3f } };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("band %d, %g dB, Q %g", t.band, t.gainDb, t.q).toStdString());
        // Each case gets its own settings and equaliser so that bands from earlier cases do not
        // add in. The band is set after prepare, so its ramp must finish within the discarded
        // first second.
        MasterEq::Settings freshSettings;
        MasterEq freshEq (freshSettings);
        freshEq.prepare (48000.0f);
        setSettingsBand (freshSettings, t.band, 1000.0f, t.q, t.gainDb);

        // The same gain must appear in three places: the audio, the band's own curve and the
        // summed curve.
        EXPECT_NEAR (measureSineGainDb (freshEq, 48000.0, 1000.0), t.gainDb, 0.01f);
        EXPECT_NEAR (freshEq.getBandResponseDb (t.band, 1000.0f), t.gainDb, 0.01f);
        EXPECT_NEAR (freshEq.getResponseDb (1000.0f), t.gainDb, 0.01f);
    }
}

TEST_F (MasterEqTest, ShelvesReachTheirGains)
{
    eq.prepare (48000.0f);
    setBand (0, 200.0f, 0.707f, 12.0f);
    setBand (3, 2000.0f, 0.707f, -9.0f);

    // A constant is a DC signal and the alternating ±0.1 sequence sits at Nyquist (24000 Hz here).
    // At those extremes only the low shelf and the high shelf respectively are expected to act.
    EXPECT_NEAR (measureGainDb (eq, 48000.0, [] (int) { return 0.1f; }), 12.0f, 0.01f);
    EXPECT_NEAR (measureGainDb (eq, 48000.0, [] (int n) { return n % 2 == 0 ? 0.1f : -0.1f; }), -9.0f, 0.01f);
    // 1 Hz and 23999 Hz stand in for DC and Nyquist when reading the curves.
    EXPECT_NEAR (eq.getBandResponseDb (0, 1.0f), 12.0f, 0.01f);
    EXPECT_NEAR (eq.getBandResponseDb (3, 23999.0f), -9.0f, 0.01f);
}

TEST_F (MasterEqTest, AllBandsBypassedIsBitExact)
{
    eq.prepare (44100.0f);

    for (int b = 0; b < MasterEq::numBands; ++b)
        setBand (b, 300.0f * (float) (b + 1), 2.0f, 10.0f, true);

    juce::Random random (1);
    std::vector<float> left (4096), right (4096);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = random.nextFloat() * 2.0f - 1.0f;
        right[i] = random.nextFloat() * 2.0f - 1.0f;
    }

    // The mono buffer starts as a copy of the left input, so it is compared against the same
    // expected data.
    auto expectedLeft = left, expectedRight = right, mono = left;

    for (size_t start = 0; start < left.size(); start += 512)
    {
        eq.processStereo (left.data() + start, right.data() + start, 512);
        // The same equaliser runs stereo and mono on each block. With every band bypassed, the
        // output must still match the input bit for bit.
        eq.processMono (mono.data() + start, 512);
    }

    EXPECT_EQ (left, expectedLeft);
    EXPECT_EQ (right, expectedRight);
    EXPECT_EQ (mono, expectedLeft);
    // The summed curve must be exactly 0 dB, while band 2's own curve (300 × 3 = 900 Hz) still
    // draws its 10 dB.
    EXPECT_EQ (eq.getResponseDb (900.0f), 0.0f);
    EXPECT_NEAR (eq.getBandResponseDb (2, 900.0f), 10.0f, 0.01f);
}

TEST_F (MasterEqTest, SettledBandsFilterExactlyAsJuceFiltersDo)
{
    // Reference: one juce::IIRFilter per band and channel, run band after band with processSamples.
    for (const auto bypassedBand : { -1, 0, 2 })
    {
        SCOPED_TRACE (bypassedBand);
        MasterEq::Settings caseSettings;
        MasterEq caseEq (caseSettings);
        caseEq.prepare (48000.0f);

        // Each row holds frequency in Hz, Q and gain in dB.
        const float bands[MasterEq::numBands][3] = { { 80.0f, 0.9f, 5.0f }, { 400.0f, 3.0f, -7.0f }, { 2000.0f, 0.5f, 9.0f }, { 9000.0f, 1.2f, -4.0f } };

        for (int b = 0; b < MasterEq::numBands; ++b)
            setSettingsBand (caseSettings, b, bands[b][0], bands[b][1], bands[b][2], b == bypassedBand);

        // Let the ramps run out on silence (the states stay 0), then have prepare install the targets.
        std::vector<float> silence (512, 0.0f);
        // Left reads the first 256 zeros and right the next 256.
        caseEq.processStereo (silence.data(), silence.data() + 256, 256);
        caseEq.prepare (48000.0f);

        juce::IIRFilter reference[MasterEq::numBands][3];

        for (int b = 0; b < MasterEq::numBands; ++b)
        {
            // getBandGain returns a linear factor, which is what the JUCE shelf and peak factories
            // take as their gain argument.
            const auto f = (double) caseEq.getBandFreq (b), q = (double) caseEq.getBandQ (b);
            const auto g = caseEq.getBandGain (b);
            const auto c = b == 0 ? juce::IIRCoefficients::makeLowShelf (48000.0, f, q, g)
                : b == 3          ? juce::IIRCoefficients::makeHighShelf (48000.0, f, q, g)
                                  : juce::IIRCoefficients::makePeakFilter (48000.0, f, q, g);

            // Each band has three reference filters, for left, right and mono, and each keeps its
            // own state.
            for (auto& filter : reference[b])
                filter.setCoefficients (c);
        }

        juce::Random random (9);
        std::vector<float> left (2048), right (2048), mono (2048);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = random.nextFloat() - 0.5f;
            right[i] = random.nextFloat() - 0.5f;
            mono[i] = random.nextFloat() - 0.5f;
        }

        auto expectedLeft = left, expectedRight = right, expectedMono = mono;

        // The copy is taken right after prepare, so the mono path starts from the same settled
        // coefficients and states as the stereo one.
        MasterEq monoEq (caseEq);

        for (size_t start = 0; start < left.size(); start += 256)
        {
            caseEq.processStereo (left.data() + start, right.data() + start, 256);
            monoEq.processMono (mono.data() + start, 256);

            for (int b = 0; b < MasterEq::numBands; ++b)
            {
                // A bypassed band is left out of the reference chain, so bypass must pass the
                // signal through untouched at that point in the chain.
                if (b == bypassedBand)
                    continue;

                reference[b][0].processSamples (expectedLeft.data() + start, 256);
                reference[b][1].processSamples (expectedRight.data() + start, 256);
                reference[b][2].processSamples (expectedMono.data() + start, 256);
            }
        }

        // Exact equality demands the same float arithmetic, in the same band order, as running
        // processSamples band after band.
        EXPECT_EQ (left, expectedLeft);
        EXPECT_EQ (right, expectedRight);
        EXPECT_EQ (mono, expectedMono);
    }
}

TEST_F (MasterEqTest, FrequenciesStayBelowHalfTheRate)
{
    // 24000 Hz at 44100 Hz is filtered, and displayed, at 0.49 × 44100 = 21609 Hz.
    eq.prepare (44100.0f);
    setBand (2, 24000.0f, 2.0f, 12.0f);

    EXPECT_NEAR (measureSineGainDb (eq, 44100.0, 21609.0), 12.0f, 0.02f);
    EXPECT_NEAR (eq.getBandResponseDb (2, 21609.0f), 12.0f, 0.01f);
    EXPECT_NEAR (eq.getResponseDb (21609.0f), 12.0f, 0.01f);
    // Only the filtering and the display are clamped. The stored frequency keeps the value that
    // was set.
    EXPECT_EQ (eq.getBandFreq (2), 24000.0f);

    // 22049 Hz lies just under the 22050 Hz Nyquist of 44100 Hz.
    for (const auto hz : { 20.0f, 1000.0f, 22049.0f })
        EXPECT_TRUE (std::isfinite (eq.getResponseDb (hz))) << hz;
}

TEST_F (MasterEqTest, RampsArriveAfter256SamplesOfTheBand)
{
    eq.prepare (48000.0f);
    std::vector<float> left (1000, 0.0f), right (1000, 0.0f);
    // A first block lets any ramp left over from prepare finish, so the assertion starts from a
    // settled band.
    eq.processStereo (left.data(), right.data(), 256);
    ASSERT_FALSE (eq.isBandRamping (1));

    // 20 × log10 (4) dB is a linear gain of exactly 4.
    settings.setGainDb (1, 20.0f * std::log10 (4.0f));
    // This block spends 100 of the 256 ramp samples.
    eq.processStereo (left.data(), right.data(), 100);
    EXPECT_TRUE (eq.isBandRamping (1));

    // Bypassed, the band's ramp waits where it stopped.
    settings.setBypassed (1, true);
    // While bypassed, 1000 samples go by and none of them count towards the ramp.
    eq.processStereo (left.data(), right.data(), 1000);
    EXPECT_TRUE (eq.isBandRamping (1));

    settings.setBypassed (1, false);
    // 100 + 155 = 255 samples have now been spent, so a single sample remains.
    eq.processStereo (left.data(), right.data(), 155);
    EXPECT_TRUE (eq.isBandRamping (1));
    // A one-sample mono block completes the ramp. Mono processing advances the same ramp as
    // stereo.
    eq.processMono (left.data(), 1);
    EXPECT_FALSE (eq.isBandRamping (1));

    // The last step installed the target: the band now gives exactly +12.04 dB at its centre.
    EXPECT_NEAR (measureSineGainDb (eq, 48000.0, 200.0), toDb (4.0), 0.01f);
}

TEST_F (MasterEqTest, RateChangeUpdatesEveryFilter)
{
    eq.prepare (44100.0f);
    setBand (0, 100.0f, 0.707f, -10.0f);
    setBand (2, 1000.0f, 1.0f, 6.0f);
    // Audio runs at the old rate first, so the filters hold state when the rate changes.
    measureSineGainDb (eq, 44100.0, 1000.0);

    eq.prepare (96000.0f);
    // At 1000 Hz the low shelf still contributes, so the expected gain is 6 dB plus the shelf's
    // own response there.
    EXPECT_NEAR (measureSineGainDb (eq, 96000.0, 1000.0), 6.0f + eq.getBandResponseDb (0, 1000.0f), 0.01f);
    // At DC the shelf's float coefficients (poles next to 1) hold the gain to about 0.02 dB.
    EXPECT_NEAR (measureGainDb (eq, 96000.0, [] (int) { return 0.1f; }), -10.0f, 0.02f);
}

TEST_F (MasterEqTest, DisplayBeforePrepareIsFlat)
{
    // Parameters are set before any prepare has given the equaliser a rate.
    setBand (1, 1000.0f, 1.0f, 12.0f);

    EXPECT_EQ (eq.getResponseDb (1000.0f), 0.0f);
    EXPECT_EQ (eq.getBandResponseDb (1, 1000.0f), 0.0f);

    std::vector<float> left (256, 0.5f), right (256, 0.5f);
    eq.processStereo (left.data(), right.data(), 256);
    // The input must come out unchanged, since an unprepared equaliser has no rate to filter with.
    EXPECT_EQ (left, std::vector<float> (256, 0.5f));
}

TEST_F (MasterEqTest, CopyFollowsTheSameSettingsFromTheSameFilters)
{
    eq.prepare (48000.0f);
    setBand (1, 1000.0f, 1.0f, 6.0f);
    // Running audio first lets the ramp finish, so the copy starts from settled filters.
    measureSineGainDb (eq, 48000.0, 1000.0);

    MasterEq copy (eq);
    // The copy refers to the same Settings object and does not hold a duplicate of it.
    EXPECT_EQ (&copy.getSettings(), &settings);
    EXPECT_NEAR (measureSineGainDb (copy, 48000.0, 1000.0), 6.0f, 0.01f);
    EXPECT_NEAR (copy.getBandResponseDb (1, 1000.0f), 6.0f, 0.01f);

    // A later change reaches both.
    setBand (1, 1000.0f, 1.0f, -6.0f);
    // Each equaliser ramps to the new gain on its own within the discarded first second.
    EXPECT_NEAR (measureSineGainDb (copy, 48000.0, 1000.0), -6.0f, 0.01f);
    EXPECT_NEAR (measureSineGainDb (eq, 48000.0, 1000.0), -6.0f, 0.01f);
}

// A second thread changes gains and bypasses and reads both curves while the main thread processes
// 400 blocks. Every curve value and every output sample must stay finite.
TEST_F (MasterEqTest, DisplayAndSettersRunBesideTheAudio)
{
    eq.prepare (48000.0f);
    std::atomic<bool> done { false };

    std::thread display ([&] {
        for (int i = 0; ! done; ++i)
        {
            // Gains alternate between +6 and −6 dB across the bands, and every fifth iteration
            // bypasses a band.
            settings.setGainDb (i % 4, i % 2 == 0 ? 6.0f : -6.0f);
            settings.setBypassed ((i + 1) % 4, i % 5 == 0);
            // An ASSERT failure inside the lambda returns from the lambda, so it ends the display
            // thread early. The audio loop still finishes and join returns.
            ASSERT_TRUE (std::isfinite (eq.getResponseDb (1000.0f)));
            ASSERT_TRUE (std::isfinite (eq.getBandResponseDb (i % 4, 100.0f)));
        }
    });

    std::vector<float> left (256), right (256);

    for (int block = 0; block < 400; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = 0.5f * (float) std::sin (0.01 * (double) (block * 256 + (int) i));

        eq.processStereo (left.data(), right.data(), 256);

        for (auto x : left)
            ASSERT_TRUE (std::isfinite (x));
    }

    // done is set only after the audio loop, so the display thread keeps running during every
    // block.
    done = true;
    display.join();
}

// The curve follows a band switched off or on with no block processed: the editor shows
// it before any audio device or host runs the plug-in.
TEST_F (MasterEqTest, DisplayFollowsTheBypassSwitchesWithoutAudio)
{
    eq.prepare (48000.0f);
    setBand (2, 1000.0f, 1.0f, 10.0f);
    EXPECT_NEAR (eq.getResponseDb (1000.0f), 10.0f, 0.01f);

    // No block runs between the switches, so the summed curve must follow the bypass flag from the
    // settings alone.
    setBand (2, 1000.0f, 1.0f, 10.0f, true);
    EXPECT_NEAR (eq.getResponseDb (1000.0f), 0.0f, 0.01f);
    EXPECT_NEAR (eq.getBandResponseDb (2, 1000.0f), 10.0f, 0.01f) << "a band's own curve is drawn either way";

    setBand (2, 1000.0f, 1.0f, 10.0f, false);
    EXPECT_NEAR (eq.getResponseDb (1000.0f), 10.0f, 0.01f);
}

/*
 * Renders notes through SynthTestRig and measures the sub and click output buffers to check what
 * one voice plays. It covers velocity scaling, pitch envelopes and limits, partial ratios,
 * keytrack, glide and slide, click length, layer solo and mute, the end fade, state reset and
 * long-run stability. Frequencies come from rising zero crossings or measureFrequency. Levels come
 * from buffer magnitudes, compared with cos(π/4), the level the tests expect for a centred pan.
 * useFlatEnvelopes holds the pitch and amplitude lines constant so results depend only on the
 * parameter under test.
 */
#include "SynthTestRig.h"

#include <gtest/gtest.h>
#include <cmath>

using thud::test::SynthTestRig;
using thud::test::measureFrequency;

namespace
{
/** f0 of the sub for a flat pitch envelope at p, with the default max pitch of 20 kHz. */
double flatPitchFrequency (double p)
{
    // Pitch p maps exponentially from 20 Hz at p = 0 to 20 kHz at p = 1, so the result is
    // 20·1000^p.
    return 20.0 * std::exp (std::log (1000.0) * p);
}

constexpr float flatPitch = 0.4f;   // about 317 Hz

class ThudVoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from a rig prepared at rate with 256-sample blocks; tests that change
        // the rate or block size call prepare again.
        rig.prepare (rate, 256);
    }

    /** Flat envelopes: the sub's waveform then does not depend on its length. */
    void useFlatEnvelopes()
    {
        ASSERT_TRUE (SynthTestRig::setLine (*rig.subPitch, flatPitch, flatPitch));
        ASSERT_TRUE (SynthTestRig::setLine (*rig.subAmp, 1.0f, 1.0f));

        // All three click layers get flat amplitude lines as well.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (SynthTestRig::setLine (*rig.clickAmp[i], 1.0f, 1.0f));
    }

    /** A stereo click of constant level at the output rate. */
    void loadFlatClick (int layer, int frames, float level = 0.5f)
    {
        juce::AudioBuffer<float> content (2, frames);
        content.clear();

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (content.getWritePointer (c), level, frames);

        // The click is loaded at the output rate, so at key ratio 1 each frame plays as one output
        // sample; the click-length test relies on this.
        ASSERT_TRUE (rig.loadClick (layer, content, rate));
        rig.sound().getClick (layer)->setStart (0.0f);
    }

    double rate = 48000.0;
    SynthTestRig rig;
};
}

TEST (ThudVoiceTimesTest, EndFadeAndTailFollowTheRate)
{
    struct Case
    {
        double rate;
        int fade, tail;
        float decay;
    };
    // The fade is 5 ms and the tail 100 ms at each rate, so 48000 gives 240 and 4800. The decay is
    // such that decay^tail is 1e-7: 0.99665^4800 ≈ 1e-7.
    const Case cases[] = { { 44100.0, 220, 4410, 0.99635f }, { 48000.0, 240, 4800, 0.99665f }, { 32000.0, 160, 3200, 0.99497f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SynthTestRig rig;
        rig.prepare (c.rate, 256);
        rig.synth().noteOn (1, 36, 1.0f);

        auto* voice = rig.getActiveVoice();
        ASSERT_NE (voice, nullptr);
        EXPECT_EQ (voice->getEndFadeLength(), c.fade);
        EXPECT_EQ (voice->getTailLength(), c.tail);
        EXPECT_NEAR (voice->getTailDecay(), c.decay, 1.0e-5f);
        EXPECT_NEAR (std::pow ((double) voice->getTailDecay(), c.tail), 1.0e-7, 1.0e-9);
    }
}

TEST_F (ThudVoiceTest, VelocityFactorFollowsTheSensitivity)
{
    useFlatEnvelopes();

    struct Case
    {
        float sensitivity;
        int velocity;
        float factor;
    };
    // The factor is 1 + s·(v/100 − 1): with s = 0.5 and v = 127 it is 1.135, and with v = 1 it is
    // 0.505. Velocity 100 gives 1 at any sensitivity.
    const Case cases[] = {
        { 0.0f, 100, 1.0f },
        { 0.0f, 10, 1.0f },   // no sensitivity: every velocity plays at 1
        { 1.0f, 100, 1.0f },
        { 1.0f, 127, 1.27f },
        { 1.0f, 50, 0.5f },
        { 0.5f, 127, 1.135f },
        { 0.5f, 1, 0.505f },
    };

    // allNotesOff without tail-off ends each hit, so the next render starts with no voice
    // sounding.
    auto peakOfHit = [this] (float sensitivity, int velocity) {
        rig.velocitySensitivity = sensitivity;
        const auto hit = rig.render (4800, { { 0, SynthTestRig::on (36, (juce::uint8) velocity) } });
        rig.synth().allNotesOff (0, false);
        return hit.sub.getMagnitude (0, 0, 4800);
    };

    // The reference is taken at sensitivity 0, factor 1, so each ratio below is the velocity
    // factor alone.
    const auto reference = peakOfHit (0.0f, 127);
    EXPECT_NEAR (reference, std::cos (juce::MathConstants<float>::pi / 4.0f), 1.0e-3f);   // centre pan

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sensitivity) + " " + juce::String (c.velocity));
        EXPECT_NEAR (peakOfHit (c.sensitivity, c.velocity) / reference, c.factor, 1.0e-5f);
    }
}

TEST_F (ThudVoiceTest, SubFrequencyFollowsThePitchEnvelopeThroughTheTimeWarp)
{
    // Default envelopes (0.5 down to 0), max pitch 20 kHz, note 36, max time 3 s.
    ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subPitch, 0.5f, 0.0f));
    ASSERT_TRUE (SynthTestRig::waitForLine (*rig.subAmp, 0.5f, 0.0f));

    // 1.6 s covers all three measuring points, the last at 1.5 s.
    const auto hit = rig.render ((int) (1.6 * rate), { { 0, SynthTestRig::on (36) } });
    const auto* left = hit.sub.getReadPointer (0);

    auto expected = [] (double seconds) {
        // The warp x runs from 0 at 0 s to 1 at the 3 s max time, on a log curve. At 0.3 s, x =
        // log(6.9)/log(60) ≈ 0.47. The pitch value then falls from 0.5 to 0 as 0.5·(1 − x).
        const auto x = std::log (1.0 + 59.0 * seconds / 3.0) / std::log (60.0);
        return 20.0 * std::exp (std::log (1000.0) * 0.5 * (1.0 - x));
    };

    for (auto seconds : { 0.005, 0.3, 1.5 })
    {
        SCOPED_TRACE (seconds);
        const auto centre = (int) (seconds * rate);
        // The window reaches 1.6 periods of the expected frequency on each side, so it holds about
        // three periods whatever the frequency.
        const auto halfWindow = (int) (1.6 * rate / expected (seconds));
        const auto crossings = thud::test::risingZeroCrossings (left, centre - halfWindow, centre + halfWindow);
        ASSERT_GE (crossings.size(), 2u);

        // Mean frequency is the crossing count minus one over the time from the first to the last
        // crossing. It is compared with the expected frequency at the midpoint of that span.
        const auto measured = (double) (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
        const auto middle = (crossings.front() + crossings.back()) * 0.5 / rate;
        EXPECT_NEAR (measured / expected (middle), 1.0, 0.005);
    }
}

TEST_F (ThudVoiceTest, SubPitchStaysBetween20HzAnd20kHz)
{
    ASSERT_TRUE (SynthTestRig::setLine (*rig.subAmp, 1.0f, 1.0f));

    struct Case
    {
        float pitch, tune, maxPitch;
        double expected;
    };
    // Pitch 1 plus 12 semitones would be 40 kHz and is capped at 20 kHz. Pitch 0 minus 12
    // semitones would be 10 Hz and is raised to 20 Hz. maxPitch 5000 lowers the top of the range.
    const Case cases[] = {
        { 1.0f, 0.0f, 20000.0f, 20000.0 },
        { 1.0f, 12.0f, 20000.0f, 20000.0 },
        { 0.0f, -12.0f, 20000.0f, 20.0 },
        { 1.0f, 0.0f, 5000.0f, 5000.0 },
        { 0.0f, 0.0f, 0.0f, 20.0 },   // no range at all: not a number, kept at the bottom
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pitch) + " " + juce::String (c.tune) + " " + juce::String (c.maxPitch));
        ASSERT_TRUE (SynthTestRig::setLine (*rig.subPitch, c.pitch, c.pitch));
        rig.sound().getSub().setTune (c.tune);
        rig.sound().setMaxPitch (c.maxPitch);

        // One second of output gives measureFrequency at least twenty periods even at 20 Hz.
        const auto hit = rig.render (48000, { { 0, SynthTestRig::on (36) } });
        rig.synth().allNotesOff (0, false);

        ASSERT_TRUE (thud::test::allFinite (hit.sub));
        EXPECT_NEAR (measureFrequency (hit.sub.getReadPointer (0), 0, 48000, rate) / c.expected, 1.0, 1.0e-3);
    }
}

TEST_F (ThudVoiceTest, PartialsSoundAtTheirRatios)
{
    useFlatEnvelopes();
    auto& sub = rig.sound().getSub();
    // Partial 5 gets ratio 2.5; the others keep k+1, so partials 0, 3 and 7 play at 1, 4 and 8
    // times f0.
    sub.setPartialRatio (5, 2.5f);
    const auto f0 = flatPitchFrequency (flatPitch);

    for (int k : { 0, 3, 5, 7 })
    {
        SCOPED_TRACE (k);

        // Only partial k has a non-zero level, so the measured frequency is its ratio times f0.
        for (int m = 0; m < ThudSub::numPartials; ++m)
            sub.setPartialLevel (m, m == k ? 0.3f : 0.0f);

        const auto hit = rig.render (24000, { { 0, SynthTestRig::on (36) } });
        rig.synth().allNotesOff (0, false);

        EXPECT_NEAR (measureFrequency (hit.sub.getReadPointer (0), 0, 24000, rate) / (sub.getPartialRatio (k) * f0), 1.0, 1.0e-3);
        // Levels are normalised by their sum: one partial alone plays at full level.
        EXPECT_NEAR (hit.sub.getMagnitude (0, 0, 24000), std::cos (juce::MathConstants<float>::pi / 4.0f), 2.0e-3f);
    }
}

TEST_F (ThudVoiceTest, KeytrackMovesTheSubByOctaves)
{
    useFlatEnvelopes();
    const auto f0 = flatPitchFrequency (flatPitch);

    struct Case
    {
        bool keytrack, master;
        int note;
        double ratio;
    };
    // Keytrack moves the pitch by octaves from note 36: 48 doubles f0 and 24 halves it. Turning
    // off either the sub's keytrack or the synth's master switch leaves f0 unchanged.
    const Case cases[] = {
        { true, true, 36, 1.0 },
        { true, true, 48, 2.0 },
        { true, true, 24, 0.5 },
        { false, true, 48, 1.0 },
        { true, false, 48, 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.note) + (c.keytrack ? " keytrack" : "") + (c.master ? " master" : ""));
        rig.sound().getSub().setKeytrack (c.keytrack);
        rig.synth().setKeytrackMaster (c.master);

        const auto hit = rig.render (24000, { { 0, SynthTestRig::on (c.note) } });
        rig.synth().allNotesOff (0, false);

        EXPECT_NEAR (measureFrequency (hit.sub.getReadPointer (0), 0, 24000, rate) / (c.ratio * f0), 1.0, 1.0e-3);
    }
}

TEST_F (ThudVoiceTest, GlideIsLinearInRatioAndArrivesAfterThePortamentoTime)
{
    useFlatEnvelopes();
    rig.sound().getSub().setKeytrack (true);
    rig.synth().setPortamentoTime (100.0f);
    const auto f0 = flatPitchFrequency (flatPitch);
    // A 100 ms portamento is 4800 samples; the second note at 9600 glides the one voice from ratio
    // 1 to 2.
    const auto glideStart = 9600, glideLength = 4800;

    const auto hit = rig.render (24000, { { 0, SynthTestRig::on (36) }, { glideStart, SynthTestRig::on (48) } });
    ASSERT_EQ (rig.countActiveVoices(), 1);
    const auto* left = hit.sub.getReadPointer (0);

    auto expectedRatio = [&] (double sample) {
        // The ratio rises linearly from 1 at glideStart to 2 after glideLength and then holds;
        // fraction 1.5 checks that it has arrived.
        return 1.0 + juce::jlimit (0.0, 1.0, (sample - glideStart) / glideLength);
    };

    for (auto fraction : { 0.25, 0.5, 0.75, 1.5 })
    {
        SCOPED_TRACE (fraction);
        const auto centre = glideStart + (int) (fraction * glideLength);
        // A ±200-sample window keeps the rise across it nearly uniform.
        const auto crossings = thud::test::risingZeroCrossings (left, centre - 200, centre + 200);
        ASSERT_GE (crossings.size(), 2u);

        // Over a stretch where the frequency rises linearly, the mean frequency is the middle one.
        const auto measured = (double) (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
        EXPECT_NEAR (measured / (f0 * expectedRatio ((crossings.front() + crossings.back()) * 0.5)), 1.0, 2.0e-3);
    }

    // The glide ended at sample 14400, well before 24000, so the ramp sits idle on its target.
    EXPECT_FALSE (rig.getActiveVoice()->getSubPitchRamp().isRamping());
    EXPECT_EQ (rig.getActiveVoice()->getSubPitchRamp().getTarget(), 2.0f);
}

TEST_F (ThudVoiceTest, FirstSlideStartsFromNoteMinusOne)
{
    useFlatEnvelopes();
    rig.sound().getSub().setKeytrack (true);
    rig.synth().setSlide (true);
    rig.synth().setPortamentoTime (1000.0f);
    const auto f0 = flatPitchFrequency (flatPitch);
    // Slide on the first note starts at the ratio of note −1, which is 37 semitones below 36,
    // about 0.118.
    const auto start = std::pow (2.0, -37.0 / 12.0);

    const auto hit = rig.render (72000, { { 0, SynthTestRig::on (36) } });
    const auto* left = hit.sub.getReadPointer (0);

    for (auto seconds : { 0.5, 1.4 })
    {
        SCOPED_TRACE (seconds);
        const auto centre = (int) (seconds * rate);
        const auto crossings = thud::test::risingZeroCrossings (left, centre - 1000, centre + 1000);
        ASSERT_GE (crossings.size(), 2u);

        const auto middle = (crossings.front() + crossings.back()) * 0.5 / rate;
        // Over the 1000 ms portamento the ratio moves linearly from start to 1; at 1.4 s, min caps
        // the progress at 1.
        const auto ratio = start + (1.0 - start) * std::min (1.0, middle);
        const auto measured = (double) (crossings.size() - 1) * rate / (crossings.back() - crossings.front());
        EXPECT_NEAR (measured / (f0 * ratio), 1.0, 2.0e-3);
    }
}

TEST_F (ThudVoiceTest, ClickAtKeyRatioTwoLastsHalfAsLong)
{
    useFlatEnvelopes();
    loadFlatClick (0, 24000);
    rig.sound().getClick (0)->setKeytrack (true);
    rig.sound().setSubMute (true);

    int lengths[2] {};

    for (int i = 0; i < 2; ++i)
    {
        // With the click's keytrack on, note 36 plays the click at ratio 1 and note 48 at ratio 2.
        const auto hit = rig.render (30000, { { 0, SynthTestRig::on (i == 0 ? 36 : 48) } });
        EXPECT_EQ (rig.countActiveVoices(), 0);
        // The sub is muted, so all the sound comes from the click.
        EXPECT_EQ (hit.sub.getMagnitude (0, 30000), 0.0f);
        // lastSampleAbove gives the index of the last non-zero click sample, and adding 1 turns it
        // into a length.
        lengths[i] = thud::test::lastSampleAbove (hit.click.getReadPointer (0), 30000, 0.0f) + 1;
    }

    // The last frame is not played: 23999 output samples at ratio 1, 12000 at ratio 2.
    EXPECT_EQ (lengths[0], 23999);
    EXPECT_EQ (lengths[1], 12000);
    // Layer 0's capture saw the flat click at 0.5 times the centre-pan level; layer 1 has no file
    // and stays silent.
    EXPECT_GE (rig.clickCapture (0).getPeakSinceRead(), 0.5f * std::cos (juce::MathConstants<float>::pi / 4.0f));
    EXPECT_EQ (rig.clickCapture (1).getPeakSinceRead(), 0.0f);
}

TEST_F (ThudVoiceTest, VoiceFollowsTheLayerRule)
{
    useFlatEnvelopes();
    loadFlatClick (0, 4800);

    struct Case
    {
        const char* name;
        bool clickSolo, clickMute, subSolo, subMute;
        bool clickSounds, subSounds;
    };
    // Solo overrides mute: in the last case the click is both muted and soloed and still sounds,
    // while the sub, muted and not soloed, is silent. Soloing one layer silences the other.
    const Case cases[] = {
        { "nothing set", false, false, false, false, true, true },
        { "click soloed", true, false, false, false, true, false },
        { "sub soloed", false, false, true, false, false, true },
        { "click muted", false, true, false, false, false, true },
        { "muted but solo", true, true, false, true, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& sound = rig.sound();
        sound.setClickSolo (0, c.clickSolo);
        sound.setClickMute (0, c.clickMute);
        sound.setSubSolo (c.subSolo);
        sound.setSubMute (c.subMute);

        // 2048 samples fit inside the 4800-frame click, so a sounding click shows up over the
        // whole window.
        const auto hit = rig.render (2048, { { 0, SynthTestRig::on (36) } });
        rig.synth().allNotesOff (0, false);

        EXPECT_EQ (hit.click.getMagnitude (0, 2048) > 0.1f, c.clickSounds);
        EXPECT_EQ (hit.sub.getMagnitude (0, 2048) > 0.1f, c.subSounds);
    }
}

TEST_F (ThudVoiceTest, LayersWithNothingToPlayAreFinishedAtNoteStart)
{
    useFlatEnvelopes();
    rig.sound().setMaxTime (100.0f);   // 4800 samples

    struct Case
    {
        const char* name;
        bool loadClick, subMuted;
        float start, lengthFraction;
        int lastActiveSample;
    };
    // A start of 1 leaves no frame, just like having no file. The voice then ends at once if the
    // sub is muted, or lasts the sub's 4800 samples if the sub plays.
    const Case cases[] = {
        { "no file, sub muted", false, true, 0.0f, 1.0f, 0 },
        { "no file", false, false, 0.0f, 1.0f, 4800 },
        { "start 1 leaves no frame", true, true, 1.0f, 0.5f, 0 },
        { "start 1, sub playing", true, false, 1.0f, 0.5f, 4800 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.loadClick)
        {
            loadFlatClick (1, 4000);
            rig.sound().getClick (1)->setStart (c.start);
            rig.sound().getClick (1)->setLengthFraction (c.lengthFraction);
        }

        rig.sound().setSubMute (c.subMuted);

        const auto hit = rig.render (256, { { 0, SynthTestRig::on (36) } });
        // No click layer has anything to play in any case, so the click buffer stays at zero.
        EXPECT_EQ (hit.click.getMagnitude (0, 256), 0.0f);

        if (c.lastActiveSample == 0)
        {
            EXPECT_EQ (rig.countActiveVoices(), 0);
            continue;
        }

        // The voice lasts as long as the sub: blocks of 256 end after sample 4800.
        rig.render (4608 - 256);
        // After 4608 samples (256 + 4352) the voice is still active; the next block, 4608 to 4864,
        // contains sample 4800 and ends it.
        EXPECT_EQ (rig.countActiveVoices(), 1);
        rig.render (256);
        EXPECT_EQ (rig.countActiveVoices(), 0);
    }
}

TEST_F (ThudVoiceTest, AllZeroPartialLevelsAreSilentForTheFullLength)
{
    useFlatEnvelopes();
    rig.sound().setMaxTime (100.0f);

    for (int k = 0; k < ThudSub::numPartials; ++k)
        rig.sound().getSub().setPartialLevel (k, 0.0f);

    const auto hit = rig.render (4608, { { 0, SynthTestRig::on (36) } });
    // With every level at zero the sub is silent, yet the voice stays active for its full length
    // instead of ending early.
    EXPECT_EQ (hit.sub.getMagnitude (0, 4608), 0.0f);
    ASSERT_EQ (rig.countActiveVoices(), 1);
    // The 240-sample fade starts at 4800 − 240 = 4560, which lies inside the 4608 samples
    // rendered.
    EXPECT_TRUE (rig.getActiveVoice()->isEndFadeActive());

    rig.render (256);
    EXPECT_EQ (rig.countActiveVoices(), 0);
}

TEST_F (ThudVoiceTest, EndFadeIsLinearOverItsLengthForAnyBlockSize)
{
    useFlatEnvelopes();
    const auto fade = 240;

    // 1001 ms: the sub ends inside a block for every size below, and for most of them
    // the fade starts in that block. 981.36 ms: a block boundary falls just before the
    // last sample of the fade.
    struct Length
    {
        float ms;
        int samples;
    };
    // 48048 is 1001 ms at 48 kHz; 981.36 ms is 47105.28 samples, taken as 47105.
    const Length lengths[] = { { 1001.0f, 48048 }, { 981.36f, 47105 } };

    for (auto& length : lengths)
    {
        for (auto blockSize : { 64, 256, 512, 1024 })
        {
            SCOPED_TRACE (juce::String (length.ms) + " ms, blocks of " + juce::String (blockSize));
            rig.prepare (rate, blockSize);
            const auto total = length.samples + 2048;

            rig.sound().setMaxTime (3000.0f);
            // With flat envelopes, the 3000 ms reference holds the same waveform the shorter hit
            // plays before its fade.
            const auto reference = rig.render (total, { { 0, SynthTestRig::on (36) } });
            rig.synth().allNotesOff (0, false);

            rig.sound().setMaxTime (length.ms);
            const auto hit = rig.render (total, { { 0, SynthTestRig::on (36) } });
            EXPECT_EQ (rig.countActiveVoices(), 0);

            for (int c = 0; c < 2; ++c)
            {
                const auto* expected = reference.sub.getReadPointer (c);
                const auto* actual = hit.sub.getReadPointer (c);
                auto worst = 0.0f;

                for (int i = 0; i < total; ++i)
                {
                    // Gain is 1 until fade samples before the end, then falls linearly. With 48048
                    // it is 1 up to 47808, 0.5 at 47928 and 0 from 48048 on.
                    const auto gain = i < length.samples - fade ? 1.0f
                                                                : std::max (0.0f, (float) (length.samples - i) / (float) fade);
                    worst = std::max (worst, std::abs (actual[i] - expected[i] * gain));
                }

                EXPECT_LT (worst, 1.0e-5f);
            }
        }
    }
}

TEST_F (ThudVoiceTest, AReusedVoiceCarriesNothingOverFromItsLastHit)
{
    useFlatEnvelopes();
    loadFlatClick (0, 48000);
    rig.sound().getClick (0)->setTone (0.2f);
    rig.synth().setGate (true);

    // The gate's tail cuts the first hit while its tone filter is busy.
    const auto first = rig.render (9600, { { 0, SynthTestRig::on (36) }, { 2400, SynthTestRig::off (36) } });
    // With the gate on, the note-off at 2400 starts the 4800-sample tail, so by 9600 no voice is
    // left.
    ASSERT_EQ (rig.countActiveVoices(), 0);
    const auto second = rig.render (2400, { { 0, SynthTestRig::on (36) } });

    // The same note must reproduce the first hit's click sample for sample; any filter state left
    // over from the cut hit would show up as a difference here.
    for (int i = 0; i < 2400; ++i)
        ASSERT_EQ (second.click.getSample (0, i), first.click.getSample (0, i)) << i;
}

TEST_F (ThudVoiceTest, TenMinutesOfNotesAt32kHzStayFinite)
{
    rate = 32000.0;
    rig.prepare (rate, 512);
    // A fixed seed makes the random notes, velocities and tones the same on every run.
    juce::Random random (4);

    for (int layer = 0; layer < 3; ++layer)
    {
        juce::AudioBuffer<float> noise (2, 16000);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // The noise is loaded at 44100 Hz while the output runs at 32 kHz, so the file rate
        // differs from the output rate for every layer.
        ASSERT_TRUE (rig.loadClick (layer, noise, 44100.0));
        rig.sound().getClick (layer)->setStart (0.0f);
        rig.sound().getClick (layer)->setKeytrack (true);
    }

    for (int k = 0; k < ThudSub::numPartials; ++k)
        rig.sound().getSub().setPartialLevel (k, 1.0f / (k + 1));

    rig.sound().getSub().setKeytrack (true);
    const auto secondsPerRound = 10;
    auto peak = 0.0f;

    // 60 rounds of 10 s make the ten minutes. Each round changes the tones, the portamento (50 ms
    // every fourth round) and slide (on every fifth round).
    for (int round = 0; round < 60; ++round)
    {
        for (int layer = 0; layer < 3; ++layer)
            rig.sound().getClick (layer)->setTone (round % 3 == layer ? 0.5f : random.nextFloat());

        rig.synth().setPortamentoTime (round % 4 == 0 ? 50.0f : 0.0f);
        rig.synth().setSlide (round % 5 == 0);

        std::vector<SynthTestRig::Event> events;

        // Note-ons come 4000 to 7999 samples apart, and each note-off falls 0 to 5999 samples
        // after its note-on, so notes can overlap, glide and retrigger.
        for (int t = 0; t < secondsPerRound * 32000; t += 4000 + random.nextInt (4000))
        {
            const auto note = 20 + random.nextInt (80);
            events.push_back ({ t, SynthTestRig::on (note, (juce::uint8) (1 + random.nextInt (127))) });
            events.push_back ({ t + random.nextInt (6000), SynthTestRig::off (note) });
        }

        const auto recording = rig.render (secondsPerRound * 32000, events);
        ASSERT_TRUE (thud::test::allFinite (recording.sub)) << round;
        ASSERT_TRUE (thud::test::allFinite (recording.click)) << round;
        peak = std::max ({ peak, recording.sub.getMagnitude (0, recording.sub.getNumSamples()),
                           recording.click.getMagnitude (0, recording.click.getNumSamples()) });
    }

    // The bound is loose: velocities up to 127 and summed partials can push peaks past 1, but no
    // output may grow without limit.
    EXPECT_LT (peak, 10.0f);
}

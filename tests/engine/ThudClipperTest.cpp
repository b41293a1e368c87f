/*
 * Checks the clipper's curve, the glide of its amount and the span it processes by running small
 * stereo buffers through process and comparing each sample with fixed values or with clip. A
 * helper settles the amount first by feeding one glide's worth of silence. This lets later samples
 * meet a fixed amount instead of one part way along the ramp.
 */
#include <gtest/gtest.h>

#include "engine/ThudClipper.h"

#include <vector>

namespace
{
/** Sets the amount and lets its glide run out. */
void settleAt (ThudClipper& clipper, float amount)
{
    clipper.setAmount (amount);
    // The settling buffer is exactly one rampLength long, and silence leaves nothing to check.
    juce::AudioBuffer<float> silence (2, ThudClipper::rampLength);
    silence.clear();
    clipper.process (silence, silence.getNumSamples());
}

juce::AudioBuffer<float> bufferOf (const std::vector<float>& values)
{
    // Both channels get the same values, so a test can check either channel against one expected
    // list.
    juce::AudioBuffer<float> buffer (2, (int) values.size());

    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < values.size(); ++i)
            buffer.setSample (ch, (int) i, values[i]);

    return buffer;
}
}

TEST (ThudClipper, AmountZeroIsTheIdentityEvenAboveFullScale)
{
    const std::vector<float> values { -100.0f, -3.0f, -1.0f, -0.5f, 0.0f, 0.25f, 0.999f, 1.0f, 2.0f, 100.0f };

    ThudClipper clipper;
    auto buffer = bufferOf (values);
    // There is no setAmount and no settling here, and EXPECT_EQ demands bit-exact passthrough,
    // even for ±100.
    clipper.process (buffer, buffer.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ (buffer.getSample (ch, (int) i), values[i]);
}

TEST (ThudClipper, CurveAtSettledAmounts)
{
    struct Case
    {
        float amount, input, output;
    };

    // At 0.25 the expected 0.59375 is the midpoint of the input 0.5 and the full-cubic 0.6875
    // given at amount 0.5.
    const Case cases[] = {
        { 0.25f, 0.5f, 0.59375f },   // half the cubic blended in
        { 0.25f, 2.0f, 2.0f },       // the cubic leaves |x| >= 1 alone, no limit yet
        { 0.25f, -2.0f, -2.0f },
        { 0.5f, 0.5f, 0.6875f },   // the full cubic
        { 0.5f, 2.0f, 1.0f },
        { 0.5f, -3.0f, -1.0f },
        { 0.75f, 0.5f, 0.6875f / 0.75f },
        { 0.75f, 0.9f, 1.0f },
        { 1.0f, 0.25f, 0.734375f },   // limited at 0.5, made up by 2
        { 1.0f, 1.0f, 1.0f },
        { 1.0f, -5.0f, -1.0f },
        { 1.0f, 0.0f, 0.0f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("amount %g, x %g", t.amount, t.input).toStdString());
        ThudClipper clipper;
        settleAt (clipper, t.amount);

        auto buffer = bufferOf ({ t.input });
        clipper.process (buffer, 1);

        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), t.output);
        EXPECT_FLOAT_EQ (buffer.getSample (1, 0), t.output);
    }
}

TEST (ThudClipper, AmountGlidesLinearlyOver256Samples)
{
    // From 0 to 1 the step is exactly 1/256, so sample i is clipped at amount i/256,
    // across blocks of any size, and at 1 from sample 256 on.
    ThudClipper clipper;
    clipper.prepare (64);
    clipper.setAmount (1.0f);

    constexpr int total = 1100;   // one block larger than the prepared size
    // These sizes sum to 1100. The 1 and 63 end the first block on a 64-sample boundary, and 844
    // is far beyond the prepared 64.
    const int blockSizes[] = { 1, 63, 100, 92, 844 };
    std::vector<float> output;

    for (const auto n : blockSizes)
    {
        juce::AudioBuffer<float> buffer (1, n);

        for (int i = 0; i < n; ++i)
            buffer.setSample (0, i, 0.6f);

        clipper.process (buffer, n);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }

    ASSERT_EQ ((int) output.size(), total);

    for (int i = 0; i < total; ++i)
    {
        // For example, sample 128 is expected at amount 0.5, and every sample from 256 on at
        // amount 1.
        const auto amount = juce::jmin (1.0f, (float) i / (float) ThudClipper::rampLength);
        ASSERT_EQ (output[(size_t) i], ThudClipper::clip (0.6f, amount)) << i;
    }

    EXPECT_EQ (output.back(), 1.0f);
}

TEST (ThudClipper, ProcessesOnlyTheRequestedSamples)
{
    ThudClipper clipper;
    settleAt (clipper, 1.0f);

    auto buffer = bufferOf ({ 0.25f, 0.25f, 0.25f, 0.25f });
    // Only two of the four samples are processed, so samples 2 and 3 must stay 0.25 on both
    // channels.
    clipper.process (buffer, 2);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 1), 0.734375f);
    EXPECT_EQ (buffer.getSample (0, 2), 0.25f);
    EXPECT_EQ (buffer.getSample (1, 3), 0.25f);
}

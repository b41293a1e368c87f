/*
 * Applies the drive curve in place to every channel: a cubic soft saturation blended in as the
 * amount goes from 0 to 0.5, then a hard clip whose limit falls from 1 to 0.5 with matching
 * make-up gain. While the amount ramp glides, process() fills rampBuffer with one amount per
 * sample and evaluates the curve sample by sample; otherwise it works out the curve's terms once
 * per block.
 */
#include "engine/ThudClipper.h"

#include <cmath>

ThudClipper::ThudClipper()
{
    rampBuffer.clear();
}

void ThudClipper::prepare (int blockSize)
{
    // Grows to twice the block so that somewhat larger blocks later need no new allocation; it
    // never shrinks.
    if (rampBuffer.getNumSamples() < blockSize)
        rampBuffer.setSize (1, blockSize * 2, false, false, true);
}

void ThudClipper::setAmount (float newAmount) noexcept
{
    if (newAmount != amountRamp.getTarget())
        amountRamp.setTarget (newAmount, rampLength);
}

namespace
{
// The cubic soft saturation, blended in over the lower half of the amount.
inline float blendFor (float amount) noexcept { return std::min (2.0f * amount, 1.0f); }

inline float saturate (float x, float blend) noexcept
{
    // For example, 0.5 becomes 0.5 × (1.5 − 0.125) = 0.6875; at magnitude 1 and beyond the sample
    // passes unchanged.
    const auto saturated = std::abs (x) < 1.0f ? x * (1.5f - 0.5f * x * x) : x;
    return x + (saturated - x) * blend;
}

// Over the upper half, a limit falling from 1 to 0.5, made up by its inverse.
inline float limitFor (float amount) noexcept { return 1.0f - (amount - 0.5f) * 2.0f * 0.5f; }

inline float clipSample (float x, float amount) noexcept
{
    auto y = saturate (x, blendFor (amount));

    if (amount >= 0.5f)
    {
        const auto limit = limitFor (amount);
        // At amount 0.75 the limit is 0.75 and the make-up 1/0.75, so a sample at 0.75 comes out
        // at 1.
        y = juce::jlimit (-limit, limit, y) * (1.0f / limit);
    }

    return y;
}

// The same curve with the amount's terms worked out once for the block.
void clipAtAmount (float* data, int numSamples, float amount) noexcept
{
    const auto blend = blendFor (amount);

    if (amount >= 0.5f)
    {
        const auto limit = limitFor (amount);
        const auto makeup = 1.0f / limit;

        for (int i = 0; i < numSamples; ++i)
            data[i] = juce::jlimit (-limit, limit, saturate (data[i], blend)) * makeup;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = saturate (data[i], blend);
    }
}
}

float ThudClipper::clip (float x, float amount) noexcept
{
    return clipSample (x, amount);
}

void ThudClipper::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // A count beyond the buffer is cut to its length; zero or less leaves the buffer untouched.
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    prepare (numSamples);

    if (amountRamp.isRamping())
    {
        auto* amounts = rampBuffer.getWritePointer (0);
        amountRamp.fillBlock (amounts, numSamples);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
                data[i] = clipSample (data[i], amounts[i]);
        }
    }
    else
    {
        const auto amount = amountRamp.getTarget();

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            clipAtAmount (buffer.getWritePointer (ch), numSamples, amount);
    }

    buffer.setNotClear();
}

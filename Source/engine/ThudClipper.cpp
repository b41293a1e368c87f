#include "engine/ThudClipper.h"

#include <cmath>

ThudClipper::ThudClipper()
{
    rampBuffer.clear();
}

void ThudClipper::prepare (int blockSize)
{
    if (rampBuffer.getNumSamples() < blockSize)
        rampBuffer.setSize (1, blockSize * 2, false, false, true);
}

void ThudClipper::setAmount (float newAmount) noexcept
{
    if (newAmount != amountRamp.getTarget())
        amountRamp.setTarget (newAmount, rampLength);
}

float ThudClipper::clip (float x, float amount) noexcept
{
    const auto blend = std::min (2.0f * amount, 1.0f);
    const auto saturated = std::abs (x) < 1.0f ? x * (1.5f - 0.5f * x * x) : x;
    auto y = x + (saturated - x) * blend;

    if (amount >= 0.5f)
    {
        const auto limit = 1.0f - (amount - 0.5f) * 2.0f * 0.5f;
        y = juce::jlimit (-limit, limit, y) * (1.0f / limit);
    }

    return y;
}

void ThudClipper::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    prepare (numSamples);

    auto* amounts = rampBuffer.getWritePointer (0);
    amountRamp.fillBlock (amounts, numSamples);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < numSamples; ++i)
            data[i] = clip (data[i], amounts[i]);
    }

    buffer.setNotClear();
}

/*
 * Moves a value by a fixed step per sample until it reaches its target. getNext and fillBlock both
 * advance the ramp, and both end exactly on the target.
 */
#include "engine/LinearRamp.h"

#include <algorithm>

void LinearRamp::setTarget (float newTarget, int numSamples) noexcept
{
    if (newTarget == target && numSamples == length)
        return;

    target = newTarget;
    length = remaining = numSamples;

    if (numSamples > 0)
    {
        // The step is taken from wherever the value is now: going from 0 towards 1 over 4 samples
        // gives a step of 0.25.
        step = (newTarget - current) / (float) numSamples;
    }
    else
    {
        current = newTarget;
        step = 0.0f;
        remaining = 0;
    }
}

void LinearRamp::setCurrentAndTarget (float value) noexcept
{
    current = target = value;
    step = 0.0f;
    remaining = 0;
}

float LinearRamp::getNext() noexcept
{
    if (remaining > 0)
    {
        // the last step lands on the target itself, not next to it (float steps add up)
        current = --remaining > 0 ? current + step : target;
        return current;
    }

    return target;
}

void LinearRamp::fillBlock (float* destination, int count) noexcept
{
    if (remaining < 1)
    {
        std::fill (destination, destination + count, target);
        return;
    }

    const auto m = std::min (remaining, count);

    // Writes before stepping, unlike getNext: that ramp writes 0, 0.25, 0.5, 0.75 here and leaves
    // current at 1.
    for (int i = 0; i < m; ++i)
    {
        destination[i] = current;
        current += step;
    }

    remaining -= m;

    if (remaining == 0)
        current = target;

    std::fill (destination + m, destination + count, target);
}

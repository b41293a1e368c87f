#include "engine/ToneFilter.h"

#include <algorithm>
#include <cmath>

void ToneFilter::setSampleRate (float newRate) noexcept
{
    if (newRate == sampleRate)
        return;

    sampleRate = newRate;
    reset();
    updateCoefficients();
}

void ToneFilter::setTone (float newTone) noexcept
{
    if (newTone == tone)
        return;

    tone = newTone;
    dirty = true;
}

float ToneFilter::getTopFrequency (float rate) noexcept
{
    // At rate / 2 the bilinear pre-warp gives K = tan (pi / 2): the pole lands on
    // the unit circle and the filter blows up. 0.49 x rate keeps every rate safe
    // and changes nothing from 44.1 kHz up, where 20 kHz is the lower bound.
    return std::min (0.49f * rate, 20000.0f);
}

void ToneFilter::updateCoefficients() noexcept
{
    dirty = false;

    if (sampleRate <= 0.0f)
        return;

    const auto nyq = getTopFrequency (sampleRate);
    const auto highPass = tone > 0.5f;
    const auto p = std::clamp (highPass ? 2.0f * tone - 1.0f : 2.0f * tone, 0.0f, 1.0f);
    const auto fc = p * p * p * (nyq - 20.0f) + 20.0f;
    const auto k = std::tan (3.14159265358979f * fc / sampleRate);
    const auto norm = 1.0f / (1.0f + k);

    if (highPass)
    {
        b0 = norm;
        b1 = -norm;
    }
    else
    {
        b0 = b1 = k * norm;
    }

    a1 = (k - 1.0f) * norm;
}

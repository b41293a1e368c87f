#include "engine/MasterCompressor.h"

#include <juce_core/juce_core.h>
#include <cmath>

MasterCompressor::MasterCompressor()
{
    gainSmoother.state = 1.0f;
}

void MasterCompressor::storeIfChanged (std::atomic<float>& setting, float newValue, std::atomic<bool>& dirtyFlag)
{
    if (! std::isfinite (newValue) || setting.load() == newValue)
        return;

    setting.store (newValue);
    dirtyFlag.store (true, std::memory_order_release);
}

void MasterCompressor::setSampleRate (double newRate)
{
    if (! (newRate > 0.0) || sampleRate.load() == newRate)
        return;

    sampleRate.store (newRate);
    dirty.store (true, std::memory_order_release);
}

void MasterCompressor::setThreshold (float newThresholdDb)  { storeIfChanged (thresholdDb, newThresholdDb, dirty); }
void MasterCompressor::setRatio (float newRatio)            { storeIfChanged (ratio, newRatio, dirty); }
void MasterCompressor::setAttack (float newAttackMs)        { storeIfChanged (attackMs, newAttackMs, dirty); }
void MasterCompressor::setRelease (float newReleaseMs)      { storeIfChanged (releaseMs, newReleaseMs, dirty); }

void MasterCompressor::updateCoefficients()
{
    const auto rate = sampleRate.load();

    if (! (rate > 0.0))
        return;

    // Cleared first, so that a setter running meanwhile marks the next block again.
    dirty.store (false, std::memory_order_release);

    const auto attack = attackMs.load();
    const auto release = releaseMs.load();
    const auto threshold = thresholdDb.load();
    const auto r = ratio.load();

    // The time constants are ms / 2π: the follower's sound depends on them.
    const auto k = (1.0f / (float) rate) * (-2.0f * juce::MathConstants<float>::pi) * 1000.0f;
    attackCoefficient = std::exp (k / attack);
    releaseCoefficient = std::exp (k / release);
    meanSquareCoefficient = attack > 1.1f ? std::exp (k / 20.0f) : attackCoefficient;

    thresholdPower = std::pow (10.0f, threshold / 10.0f);
    inverseThresholdPower = 1.0f / thresholdPower;
    inverseRatio = 1.0f / r;
    gainExponent = (inverseRatio - 1.0f) * 0.5f;   // the envelope is a power: halve the exponent

    autoMakeupGain = autoMakeup > 0.5f ? std::pow (10.0f, (1.0f - 1.0f / r) * threshold / -40.0f) : 1.0f;

    gainSmoother.setLowPass (std::tan (100.0 * juce::MathConstants<double>::pi / rate));

    wetGain = mix;
    dryGain = 1.0f - mix;
    hasCoefficients = true;
}

bool MasterCompressor::prepareBlock()
{
    if (dirty.load (std::memory_order_acquire))
        updateCoefficients();

    return hasCoefficients;
}

inline float MasterCompressor::computeGain (float level) noexcept
{
    const auto c = meanSquareCoefficient;
    meanSquare = c * (level * level) + (1.0f - c) * meanSquare;

    const auto coefficient = meanSquare > envelope ? attackCoefficient : releaseCoefficient;
    envelope = (1.0f - coefficient) * meanSquare + coefficient * envelope;

    lastGain = thresholdPower > envelope ? 1.0f
                                         : std::pow (envelope * inverseThresholdPower, gainExponent);

    return gainSmoother.processSample (lastGain) * wetGain * autoMakeupGain;
}

void MasterCompressor::endBlock() noexcept
{
    currentGain.store (lastGain, std::memory_order_relaxed);

    OnePoleFilter::snapToZero (meanSquare);
    OnePoleFilter::snapToZero (envelope);
    OnePoleFilter::snapToZero (gainSmoother.state);
}

void MasterCompressor::processStereo (float* left, float* right, int numSamples)
{
    if (! prepareBlock())
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = left[i], r = right[i];
        const auto gain = computeGain (std::abs ((l + r) * 0.5f));

        left[i] = l * gain + l * dryGain;
        right[i] = r * gain + r * dryGain;
    }

    endBlock();
}

void MasterCompressor::processMono (float* data, int numSamples)
{
    if (! prepareBlock())
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = data[i];
        data[i] = x * computeGain (std::abs (x)) + x * dryGain;
    }

    endBlock();
}

void MasterCompressor::reset()
{
    meanSquare = 0.0f;
    envelope = 0.0f;
    lastGain = 1.0f;
    currentGain.store (1.0f);
    gainSmoother.state = 1.0f;
}

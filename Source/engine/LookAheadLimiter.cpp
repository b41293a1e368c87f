#include "engine/LookAheadLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>

LookAheadLimiter::LookAheadLimiter()
{
    reset();
    dirty.store (true);
}

int LookAheadLimiter::lookaheadToSamples (double rate, float ms) noexcept
{
    const auto samples = std::floor (rate * (double) ms / 1000.0);
    return samples > 0.0 ? (int) std::min (samples, (double) maxLookaheadSamples) : 0;
}

void LookAheadLimiter::storeIfChanged (std::atomic<float>& setting, float newValue, std::atomic<bool>& dirtyFlag) noexcept
{
    if (! std::isfinite (newValue) || setting.load() == newValue)
        return;

    setting.exchange (newValue);
    dirtyFlag.store (true, std::memory_order_release);
}

void LookAheadLimiter::prepare (double newRate)
{
    jassert (newRate > 0.0);

    if (newRate > 0.0)
        sampleRate.store (newRate);

    dirty.store (true, std::memory_order_release);
    prepared.store (true, std::memory_order_release);
}

void LookAheadLimiter::setThreshold (float newThresholdDb)
{
    if (! std::isfinite (newThresholdDb) || thresholdDb.load() == newThresholdDb)
        return;

    thresholdDb.exchange (newThresholdDb);
    softClip.store (newThresholdDb <= -8.0f);
    dirty.store (true, std::memory_order_release);
}

void LookAheadLimiter::setRelease (float newReleaseMs)      { storeIfChanged (releaseMs, newReleaseMs, dirty); }
void LookAheadLimiter::setLookahead (float newLookaheadMs)  { storeIfChanged (lookaheadMs, newLookaheadMs, dirty); }

int LookAheadLimiter::getLatencySamples() const noexcept
{
    return lookaheadToSamples (sampleRate.load(), lookaheadMs.load());
}

void LookAheadLimiter::updateCoefficients()
{
    // Cleared first, so that a setter running meanwhile marks the next block again.
    dirty.store (false, std::memory_order_release);

    const auto rate = sampleRate.load();
    const auto threshold = thresholdDb.load();

    const auto k = (1.0f / (float) rate) * (-2.0f * juce::MathConstants<float>::pi) * 1000.0f;
    attackCoefficient = std::exp (k / 0.01f);
    releaseCoefficient = std::exp (k / releaseMs.load());
    peakDecayCoefficient = std::exp (k / 10.0f);

    thresholdGain = std::pow (10.0f, threshold / 20.0f);
    limitingExponent = 0.0f;
    inverseThresholdGain = 1.0f / thresholdGain;
    ceilingGain = std::pow (10.0f, threshold / -20.0f) * 0.99999f;

    gainSmoother.setLowPass (std::tan (314.15927f / (float) rate));

    lookaheadSamples = lookaheadToSamples (rate, lookaheadMs.load());
}

void LookAheadLimiter::reset()
{
    updateCoefficients();

    peak = 0.0f;
    envelope = 0.0f;
    gainSmoother.state = gainSmoother.getUnityState();
    leftDelay.fill (0.0f);
    rightDelay.fill (0.0f);
    writeIndex = maxLookaheadSamples;
}

bool LookAheadLimiter::prepareBlock()
{
    if (! prepared.load (std::memory_order_acquire))
        return false;

    if (dirty.load (std::memory_order_acquire))
        updateCoefficients();

    return true;
}

inline float LookAheadLimiter::computeGain (float level) noexcept
{
    const auto d = peakDecayCoefficient;
    peak = level > peak ? level : (1.0f - d) * level + d * peak;

    const auto coefficient = peak > envelope ? attackCoefficient : releaseCoefficient;
    envelope = (1.0f - coefficient) * peak + coefficient * envelope;

    // (envelope / threshold) ^ (exponent - 1), with the exponent at 0: threshold / envelope.
    const auto gain = thresholdGain > envelope ? 1.0f
                                               : 1.0f / (envelope * inverseThresholdGain);

    return gainSmoother.processSample (gain);
}

void LookAheadLimiter::endBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = channels[ch];

        if (softClip.load (std::memory_order_relaxed))
            for (int i = 0; i < numSamples; ++i)
                data[i] = std::tanh (data[i]);
        else
            for (int i = 0; i < numSamples; ++i)
                data[i] = juce::jlimit (-1.0f, 1.0f, data[i]);
    }

    OnePoleFilter::snapToZero (peak);
    OnePoleFilter::snapToZero (envelope);
    OnePoleFilter::snapToZero (gainSmoother.state);
}

void LookAheadLimiter::processStereo (float* left, float* right, int numSamples)
{
    if (! prepareBlock())
        return;

    auto gain = smoothedGain.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = left[i], r = right[i];
        gain = computeGain (std::max (std::abs (l), std::abs (r)));

        leftDelay[(size_t) writeIndex] = l;
        rightDelay[(size_t) writeIndex] = r;

        const auto readIndex = (size_t) ((writeIndex + lookaheadSamples) & maxLookaheadSamples);
        left[i] = gain * ceilingGain * leftDelay[readIndex];
        right[i] = gain * ceilingGain * rightDelay[readIndex];

        writeIndex = (writeIndex - 1) & maxLookaheadSamples;
    }

    smoothedGain.store (gain, std::memory_order_relaxed);

    float* channels[] = { left, right };
    endBlock (channels, 2, numSamples);
}

void LookAheadLimiter::processMono (float* data, int numSamples)
{
    if (! prepareBlock())
        return;

    auto gain = smoothedGain.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = data[i];
        gain = computeGain (std::abs (x));

        leftDelay[(size_t) writeIndex] = x;

        const auto readIndex = (size_t) ((writeIndex + lookaheadSamples) & maxLookaheadSamples);
        data[i] = gain * ceilingGain * leftDelay[readIndex];

        writeIndex = (writeIndex - 1) & maxLookaheadSamples;
    }

    smoothedGain.store (gain, std::memory_order_relaxed);

    float* channels[] = { data };
    endBlock (channels, 1, numSamples);
}

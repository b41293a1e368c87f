/*
 * Follows the louder channel's peak with an instant-rise follower and smooths it with an
 * attack/release envelope. Above the threshold the envelope becomes a gain of threshold /
 * envelope, which a one-pole filter smooths. That gain is applied to the signal read from a delay
 * line the look-ahead length behind, then scaled by the ceiling gain and clipped. Setters mark the
 * coefficients dirty, and process recomputes them before the block.
 */
#include "engine/LookAheadLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>

LookAheadLimiter::LookAheadLimiter()
{
    reset();
    // reset() has just computed coefficients for the default rate and cleared the flag; setting it
    // again makes the first block compute them for the prepared rate.
    dirty.store (true);
}

int LookAheadLimiter::lookaheadToSamples (double rate, float ms) noexcept
{
    // At 44.1 kHz, 2.5 ms gives 110.25, floored to 110. Anything above 4095 is held there, and
    // zero, negative or NaN products give 0.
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
    // A threshold of -8 dB or lower turns soft clipping on and a higher one turns it off,
    // replacing whatever setSoftClip set.
    softClip.store (newThresholdDb <= -8.0f);
    dirty.store (true, std::memory_order_release);
}

void LookAheadLimiter::setRelease (float newReleaseMs) { storeIfChanged (releaseMs, newReleaseMs, dirty); }
void LookAheadLimiter::setLookahead (float newLookaheadMs) { storeIfChanged (lookaheadMs, newLookaheadMs, dirty); }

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

    // Each coefficient is exp(−2π·1000 / (rate·ms)), a time constant of ms / 2π milliseconds. The
    // attack is fixed at 0.01 ms and the peak decay at 10 ms.
    const auto k = (1.0f / (float) rate) * (-2.0f * juce::MathConstants<float>::pi) * 1000.0f;
    attackCoefficient = std::exp (k / 0.01f);
    releaseCoefficient = std::exp (k / releaseMs.load());
    peakDecayCoefficient = std::exp (k / 10.0f);

    thresholdGain = std::pow (10.0f, threshold / 20.0f);
    inverseThresholdGain = 1.0f / thresholdGain;
    // The inverse of the threshold gain, less a hair. At -2 dB the threshold gain is 0.794 and
    // this is 1.259, so a limited signal, held at the threshold, leaves at about 0.99999.
    ceilingGain = std::pow (10.0f, threshold / -20.0f) * 0.99999f;

    gainSmoother = OnePole::lowPass (std::tan (314.15927f / (float) rate));   // K in 32-bit floats

    lookaheadSamples = lookaheadToSamples (rate, lookaheadMs.load());
}

void LookAheadLimiter::reset()
{
    updateCoefficients();

    peak = 0.0f;
    envelope = 0.0f;
    gainSmootherState = gainSmoother.unityState();
    leftDelay.fill (0.0f);
    rightDelay.fill (0.0f);
    writeIndex = maxLookaheadSamples;
}

template <int numChannels>
void LookAheadLimiter::process (float* const* channels, int numSamples)
{
    if (! prepared.load (std::memory_order_acquire))
        return;

    if (dirty.load (std::memory_order_acquire))
        updateCoefficients();

    // Local copies: the compiler can keep them in registers while writing the audio.
    const auto attack = attackCoefficient, release = releaseCoefficient, decay = peakDecayCoefficient;
    const auto attackComplement = 1.0f - attack, releaseComplement = 1.0f - release;   // off the envelope's path
    const auto threshold = thresholdGain, inverseThreshold = inverseThresholdGain, ceiling = ceilingGain;
    const auto delay = lookaheadSamples;
    float* const delayLines[] = { leftDelay.data(), rightDelay.data() };
    const auto smoother = gainSmoother;
    auto smootherState = gainSmootherState;
    auto pk = peak, env = envelope, gain = smoothedGain.load (std::memory_order_relaxed);
    auto index = writeIndex;

    for (int i = 0; i < numSamples; ++i)
    {
        auto level = std::abs (channels[0][i]);

        if (numChannels == 2)
            level = std::max (level, std::abs (channels[1][i]));

        // The peak jumps up at once; otherwise it moves towards the present level with the 10 ms
        // coefficient.
        pk = level > pk ? level : (1.0f - decay) * level + decay * pk;

        const auto rising = pk > env;
        const auto coefficient = rising ? attack : release;
        env = (rising ? attackComplement : releaseComplement) * pk + coefficient * env;

        // The limiting law (envelope / threshold)^(exponent - 1) with its exponent of 0: threshold / envelope.
        const auto target = threshold > env ? 1.0f : 1.0f / (env * inverseThreshold);
        gain = smoother.process (target, smootherState);

        // The index falls by one per sample, so the slot delay places above it was written delay
        // samples ago. With a delay of 110, the sample written at index 4095 is read 110 samples
        // later, when the index is 3985. A delay of 0 reads the sample just written.
        const auto readIndex = (index + delay) & maxLookaheadSamples;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            delayLines[ch][index] = channels[ch][i];
            channels[ch][i] = gain * ceiling * delayLines[ch][readIndex];
        }

        index = (index - 1) & maxLookaheadSamples;
    }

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

    OnePole::flush (pk);
    OnePole::flush (env);
    OnePole::flush (smootherState);

    peak = pk;
    envelope = env;
    gainSmootherState = smootherState;
    writeIndex = index;
    smoothedGain.store (gain, std::memory_order_relaxed);
}

void LookAheadLimiter::processStereo (float* left, float* right, int numSamples)
{
    float* channels[] = { left, right };
    process<2> (channels, numSamples);
}

void LookAheadLimiter::processMono (float* data, int numSamples)
{
    float* channels[] = { data };
    process<1> (channels, numSamples);
}

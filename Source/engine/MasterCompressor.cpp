#include "engine/MasterCompressor.h"

#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>

MasterCompressor::MasterCompressor() = default;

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

void MasterCompressor::setThreshold (float newThresholdDb) { storeIfChanged (thresholdDb, newThresholdDb, dirty); }
void MasterCompressor::setRatio (float newRatio) { storeIfChanged (ratio, newRatio, dirty); }
void MasterCompressor::setAttack (float newAttackMs) { storeIfChanged (attackMs, newAttackMs, dirty); }
void MasterCompressor::setRelease (float newReleaseMs) { storeIfChanged (releaseMs, newReleaseMs, dirty); }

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
    const auto inverseRatio = 1.0f / r;
    gainExponent = (inverseRatio - 1.0f) * 0.5f;

    autoMakeupGain = autoMakeup > 0.5f ? std::pow (10.0f, (1.0f - 1.0f / r) * threshold / -40.0f) : 1.0f;

    gainSmoother = OnePole::lowPass (std::tan (100.0 * juce::MathConstants<double>::pi / rate));

    // After a reset the smoother rests where it passes a gain of 1 unchanged, so that the
    // first block does not start with a swell of the gain while the state settles.
    if (restingAtUnity)
        gainSmootherState = gainSmoother.unityState();

    restingAtUnity = false;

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

template <int numChannels>
void MasterCompressor::process (float* const* channels, int numSamples)
{
    if (! prepareBlock() || numSamples <= 0)
        return;

    restingAtUnity = false;

    // Local copies: the compiler can keep them in registers while writing the audio.
    const auto c = meanSquareCoefficient;
    const auto attack = attackCoefficient, release = releaseCoefficient;
    const auto attackComplement = 1.0f - attack, releaseComplement = 1.0f - release;   // off the envelope's path
    const auto threshold = thresholdPower, inverseThreshold = inverseThresholdPower, exponent = gainExponent;
    const auto wet = wetGain, dry = dryGain, makeup = autoMakeupGain;
    const auto smoother = gainSmoother;
    auto smootherState = gainSmootherState;
    auto ms = meanSquare, env = envelope;

    // The level detector and follower; returns the envelope.
    const auto detect = [&] (int i) {
        const auto level = numChannels == 2 ? std::abs ((channels[0][i] + channels[1][i]) * 0.5f)
                                            : std::abs (channels[0][i]);

        ms = c * (level * level) + (1.0f - c) * ms;

        const auto rising = ms > env;
        const auto coefficient = rising ? attack : release;
        env = (rising ? attackComplement : releaseComplement) * ms + coefficient * env;
        return env;
    };

    // The envelope is a power, so the exponent (1/ratio - 1) is halved to act on amplitude.
    const auto toStaticGains = [&] (float* envelopes, int n) {
        for (int i = 0; i < n; ++i)
            envelopes[i] = threshold > envelopes[i] ? 1.0f : std::pow (envelopes[i] * inverseThreshold, exponent);
    };

    const auto apply = [&] (int i, float staticGain) {
        const auto smoothed = smoother.process (staticGain, smootherState);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto x = channels[ch][i];
            channels[ch][i] = x * wet * smoothed * makeup + x * dry;
        }
    };

    // Chunk by chunk: the power function's calls, which clobber every float register, run
    // in a loop of their own, and the detector of the next chunk runs alongside the
    // smoothing of the present one, so that their recursions overlap.
    constexpr int chunkSize = 64;
    float gains[2][chunkSize];
    int start = 0, n = std::min (chunkSize, numSamples), current = 0;

    for (int i = 0; i < n; ++i)
        gains[current][i] = detect (i);

    toStaticGains (gains[current], n);

    for (;;)
    {
        const auto* now = gains[current];
        auto* next = gains[1 - current];
        const auto nextStart = start + n;
        const auto nextN = std::min (chunkSize, numSamples - nextStart);

        int i = 0;

        for (; i < nextN; ++i)
        {
            next[i] = detect (nextStart + i);
            apply (start + i, now[i]);
        }

        for (; i < n; ++i)
            apply (start + i, now[i]);

        if (nextN <= 0)
            break;

        toStaticGains (next, nextN);
        start = nextStart;
        n = nextN;
        current = 1 - current;
    }

    OnePole::flush (ms);
    OnePole::flush (env);
    OnePole::flush (smootherState);

    meanSquare = ms;
    envelope = env;
    gainSmootherState = smootherState;
    currentGain.store (gains[current][n - 1], std::memory_order_relaxed);
}

void MasterCompressor::processStereo (float* left, float* right, int numSamples)
{
    float* channels[] = { left, right };
    process<2> (channels, numSamples);
}

void MasterCompressor::processMono (float* data, int numSamples)
{
    float* channels[] = { data };
    process<1> (channels, numSamples);
}

void MasterCompressor::reset()
{
    meanSquare = 0.0f;
    envelope = 0.0f;
    currentGain.store (1.0f);
    gainSmootherState = hasCoefficients ? gainSmoother.unityState() : 1.0f;
    restingAtUnity = true;   // settings changed since are applied from rest too
}

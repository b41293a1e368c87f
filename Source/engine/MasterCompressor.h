#pragma once

#include "engine/OnePole.h"

#include <atomic>

/**
    The stereo-linked feed-forward compressor of the output chain.

    A mean-square level detector feeds an attack/release follower; above the
    threshold the static gain follows the ratio, and a one-pole low-pass at
    50 Hz smooths it before it is applied. Both channels share one detector
    (the mid signal) and one gain. The settings may be written from any
    thread; the coefficients are recomputed on the audio thread at the start
    of the next processing call.
*/
class MasterCompressor
{
public:
    MasterCompressor();

    void setSampleRate (double newRate);
    void setThreshold (float newThresholdDb);
    void setRatio (float newRatio);
    void setAttack (float newAttackMs);
    void setRelease (float newReleaseMs);

    /** Recomputes the derived values (audio thread); does nothing until a sample rate is known. */
    void updateCoefficients();

    /** In place. Audio passes untouched until a sample rate is known. */
    void processStereo (float* left, float* right, int numSamples);
    void processMono (float* data, int numSamples);

    /** Clears the detector and returns the gain to 1. */
    void reset();

    /** The static gain computed for the last processed sample, before smoothing. */
    float getCurrentGain() const noexcept { return currentGain.load (std::memory_order_relaxed); }

private:
    static void storeIfChanged (std::atomic<float>& setting, float newValue, std::atomic<bool>& dirtyFlag);
    bool prepareBlock();
    template <int numChannels>
    void process (float* const* channels, int numSamples);

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<bool> dirty { true };

    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, meanSquareCoefficient = 0.0f;
    float thresholdPower = 1.0f, inverseThresholdPower = 1.0f;
    float gainExponent = 0.0f;
    float meanSquare = 0.0f, envelope = 0.0f;
    float autoMakeupGain = 1.0f;
    std::atomic<float> currentGain { 1.0f };
    OnePole gainSmoother;
    float gainSmootherState = 1.0f;
    bool restingAtUnity = false;

    std::atomic<float> thresholdDb { 0.0f }, ratio { 1.0f }, attackMs { 1.0f }, releaseMs { 200.0f };
    float mix = 1.0f, autoMakeup = 0.0f;
    float dryGain = 0.0f, wetGain = 1.0f;
    bool hasCoefficients = false;   // audio thread only
};

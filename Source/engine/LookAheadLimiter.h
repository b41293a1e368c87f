#pragma once

#include "engine/OnePole.h"

#include <array>
#include <atomic>

/**
    The peak limiter at the end of the output chain.

    The signal is delayed by the look-ahead time so that the gain can fall
    before a peak arrives; the result is raised so that the threshold lands
    just below full scale, then soft-clipped (tanh, thresholds of -8 dB and
    below) or hard-clipped at ±1. Both channels share one gain, driven by the
    larger peak of the two.

    The settings may be written from any thread; the coefficients are
    recomputed on the audio thread at the start of the next processing call.
*/
class LookAheadLimiter
{
public:
    static constexpr int delayLineSize = 4096;
    static constexpr int maxLookaheadSamples = delayLineSize - 1;

    LookAheadLimiter();

    /** Stores the rate; audio passes untouched until this has been called. */
    void prepare (double newRate);

    void setThreshold (float newThresholdDb);
    void setRelease (float newReleaseMs);
    void setLookahead (float newLookaheadMs);
    void setSoftClip (bool shouldSoftClip) noexcept { softClip.store (shouldSoftClip); }

    float getThreshold() const noexcept { return thresholdDb.load(); }
    float getRelease() const noexcept { return releaseMs.load(); }
    float getLookahead() const noexcept { return lookaheadMs.load(); }
    bool isSoftClipping() const noexcept { return softClip.load(); }

    /** The delay, in samples, that the next processed block will have. Safe on any thread. */
    int getLatencySamples() const noexcept;

    /** Recomputes the coefficients and the delay. Audio thread only. */
    void updateCoefficients();

    /** Clears the followers and the delay lines (audio thread, or while not processing). */
    void reset();

    /** In place. */
    void processStereo (float* left, float* right, int numSamples);
    void processMono (float* data, int numSamples);

    /** The gain applied to the last processed sample. */
    float getSmoothedGain() const noexcept { return smoothedGain.load (std::memory_order_relaxed); }

private:
    static int lookaheadToSamples (double rate, float ms) noexcept;
    static void storeIfChanged (std::atomic<float>& setting, float newValue, std::atomic<bool>& dirtyFlag) noexcept;
    template <int numChannels>
    void process (float* const* channels, int numSamples);

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> dirty { true }, prepared { false };
    std::atomic<float> thresholdDb { -2.0f }, releaseMs { 300.0f }, lookaheadMs { 2.5f };

    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, peakDecayCoefficient = 0.0f;
    float thresholdGain = 1.0f, inverseThresholdGain = 1.0f;
    float peak = 0.0f, envelope = 0.0f;
    float ceilingGain = 1.0f;
    std::atomic<bool> softClip { false };
    OnePole gainSmoother;
    float gainSmootherState = 0.0f;
    std::atomic<float> smoothedGain { 1.0f };

    std::array<float, delayLineSize> leftDelay {}, rightDelay {};
    int lookaheadSamples = 0;
    int writeIndex = maxLookaheadSamples;
};

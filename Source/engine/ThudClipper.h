#pragma once

#include "engine/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The drive stage before the compressor. The amount (0..1) first blends in a
    cubic soft saturation (fully at 0.5), then hard-clips at a threshold that
    falls from 1 to 0.5 with the matching make-up gain, so that the output
    peak stays at full scale. Changes of the amount glide over 256 samples.
*/
class ThudClipper
{
public:
    static constexpr int rampLength = 256;

    ThudClipper();

    /** Sizes the ramp buffer for blocks of up to blockSize samples. */
    void prepare (int blockSize);

    /** Starts a glide towards a new amount (nothing when it is already the target). */
    void setAmount (float newAmount) noexcept;
    /** Sets the amount at once, without a glide. */
    void jumpToAmount (float newAmount) noexcept { amountRamp.setCurrentAndTarget (newAmount); }
    float getAmountTarget() const noexcept { return amountRamp.getTarget(); }

    /** Clips the first numSamples samples of every channel in place. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples);

    /** The clipping curve for one sample at one amount. */
    static float clip (float x, float amount) noexcept;

private:
    LinearRamp amountRamp;
    juce::AudioBuffer<float> rampBuffer { 1, 512 };
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A thin bar that grows down from the top edge by the gain reduction of an
    output stage: polled every 33 ms, the bar covers -dB / range of the height.
    It ignores mouse clicks and draws no background. Subclasses say which gain
    they read and the range in dB of a full bar.

    Threads: message thread only; the gain read is an atomic the audio thread writes.
*/
class GainReductionMeter : public juce::Component,
                           private juce::Timer
{
public:
    explicit GainReductionMeter (float rangeDb);

    /** The bar fraction of a linear gain: 0 for no reduction (or a gain above 1,
        drawn empty), 1 at the range or beyond; a gain of 0 or below counts as
        -100 dB, and a gain that is not a number counts as 1. */
    static float fractionForGain (float gain, float rangeDb) noexcept;

    float getFraction() const noexcept { return fraction; }

    /** Reads the gain once and repaints when the bar changed (the timer's step). */
    void update();

    void paint (juce::Graphics&) override;

protected:
    virtual float readGain() const = 0;

private:
    void timerCallback() override { update(); }

    const float rangeDb;
    float fraction = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionMeter)
};

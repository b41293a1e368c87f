#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class Thud2AudioProcessor;

/**
    One period of the eight-partial sub wave ("subDisplay"), drawn from the
    partial levels and frequency ratios so that the user sees the shape while
    moving the harmonic sliders. It renders only when a level or a ratio changed
    (compared every 40 ms) or its size changed.

    Threads: message thread only; the sub's settings are atomics it reads.
*/
class ThudSubOnePeriodDisplay : public juce::Component,
                                private juce::Timer
{
public:
    explicit ThudSubOnePeriodDisplay (Thud2AudioProcessor& processor);

    /** Computes the points of one period from the present levels and ratios. */
    void renderPeriod();

    /** The y of every pixel column, as painted. */
    const std::vector<float>& getPoints() const noexcept { return points; }

    /** The timer's step: renders and repaints when dirty or the partials changed. */
    void update();

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { update(); }

    Thud2AudioProcessor& processor;
    juce::Colour colour { 0xff58aecc };
    int middle = 0;
    std::vector<float> points;
    bool dirty = false;
    float cachedLevels[8] {}, cachedRatios[8] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudSubOnePeriodDisplay)
};

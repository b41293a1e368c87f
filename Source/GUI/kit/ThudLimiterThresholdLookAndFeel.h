#pragma once

#include "GUI/kit/ThudLookAndFeel.h"

/**
    The limiter's threshold fader (vertical). With the cap its skin gives it,
    the cap, travelling as any fader's; without one, a 1-px line from the top
    down to the threshold, a short tick at the top and a triangle pointing
    right at the threshold height, all scaled by the interface scale.

    Threads: message thread only.
*/
class ThudLimiterThresholdLookAndFeel : public ThudLookAndFeel
{
public:
    ThudLimiterThresholdLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

private:
    const int markerSize = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudLimiterThresholdLookAndFeel)
};

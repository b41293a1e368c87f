#pragma once

#include "GUI/kit/ThudLookAndFeel.h"

/**
    The compressor's threshold fader (vertical). With the cap its skin gives
    it, the cap, travelling as any fader's; without one, two small triangles
    pointing inwards from the left and right edges at the threshold height.

    Threads: message thread only.
*/
class ThudCompressorThresholdLookAndFeel : public ThudLookAndFeel
{
public:
    ThudCompressorThresholdLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    /** The two markers at a threshold height for a fader width. */
    juce::Path getMarkers (float width, float sliderPos) const;

private:
    const float markerHalfHeight = 4.0f;
    const float markerDepth = 5.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThudCompressorThresholdLookAndFeel)
};

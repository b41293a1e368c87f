#include "GUI/kit/ThudCompressorThresholdLookAndFeel.h"

juce::Path ThudCompressorThresholdLookAndFeel::getMarkers (float width, float sliderPos) const
{
    const auto h = markerHalfHeight, d = markerDepth;

    juce::Path markers;
    markers.addTriangle (0.0f, sliderPos - h, 0.0f, sliderPos + h, d, sliderPos);
    markers.addTriangle (width, sliderPos - h, width, sliderPos + h, width - d, sliderPos);
    return markers;
}

void ThudCompressorThresholdLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int,
                                                           float sliderPos, float, float,
                                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour (isDrawnDisabled (slider) ? juce::Colour (0xff3c3c3c) : juce::Colour (0xff598da8));
    g.fillPath (getMarkers ((float) width, sliderPos));
}

int ThudCompressorThresholdLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return juce::roundToInt (markerHalfHeight);
}

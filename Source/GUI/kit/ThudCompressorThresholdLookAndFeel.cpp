/*
 * Draws the compressor's threshold fader. A slider with a cap image goes through ThudLookAndFeel's
 * fader drawing; a bare one is marked by two inward-pointing triangles that getMarkers builds at
 * the threshold height. getSliderThumbRadius makes the same choice, giving the marker half-height
 * when there is no cap.
 */
#include "GUI/kit/ThudCompressorThresholdLookAndFeel.h"

// Each triangle has its base on one edge, spanning sliderPos ± markerHalfHeight, and its apex
// markerDepth inside. At width 30 and sliderPos 100 the right one spans y 96 to 104 with its apex
// at x 25.
juce::Path ThudCompressorThresholdLookAndFeel::getMarkers (float width, float sliderPos) const
{
    const auto h = markerHalfHeight, d = markerDepth;

    juce::Path markers;
    markers.addTriangle (0.0f, sliderPos - h, 0.0f, sliderPos + h, d, sliderPos);
    markers.addTriangle (width, sliderPos - h, width, sliderPos + h, width - d, sliderPos);
    return markers;
}

void ThudCompressorThresholdLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                           float sliderPos, float minSliderPos, float maxSliderPos,
                                                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (hasCap (slider))
    {
        ThudLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // The first colour is used when the slider or any parent is disabled. The markers are placed
    // from 0 to width in the component's own coordinates, with no track behind them.
    g.setColour (isDrawnDisabled (slider) ? juce::Colour (0xff3c3c3c) : juce::Colour (0xff598da8));
    g.fillPath (getMarkers ((float) width, sliderPos));
}

int ThudCompressorThresholdLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (hasCap (slider))
        return ThudLookAndFeel::getSliderThumbRadius (slider);
    // Without a cap the radius is the marker half-height, 4 after rounding.
    return juce::roundToInt (markerHalfHeight);
}

/*
 * Draws the limiter's threshold fader. With a cap image it defers to ThudLookAndFeel's fader
 * drawing. Without one it draws a guide line, a top tick and a right-pointing triangle, sized by
 * the inherited interface scale.
 */
#include "GUI/kit/ThudLimiterThresholdLookAndFeel.h"

void ThudLimiterThresholdLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (hasCap (slider))
    {
        ThudLookAndFeel::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    g.setColour (isDrawnDisabled (slider) ? juce::Colour (0xff3c3c3c) : juce::Colour (0xff417787));

    // The guide runs down the left pixel column from y 1 for sliderPos pixels. The tick sits at
    // the top and is 7 design pixels wide and 1 pixel high.
    g.fillRect (0, 1, 1, juce::roundToInt (sliderPos));
    g.fillRect (0, 1, juce::roundToInt (7.0f * scale), 1);

    // Half-height and depth are rounded to whole pixels after scaling. At scale 2, h is 8 and d is
    // 10, so the triangle spans sliderPos ± 8 with its apex 10 px in from the left edge.
    const auto h = (float) juce::roundToInt ((float) markerSize * scale);
    const auto d = (float) juce::roundToInt (5.0f * scale);

    juce::Path marker;
    marker.addTriangle (0.0f, sliderPos - h, 0.0f, sliderPos + h, d, sliderPos);
    g.fillPath (marker);
}

int ThudLimiterThresholdLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (hasCap (slider))
        return ThudLookAndFeel::getSliderThumbRadius (slider);
    // At scale 1 this is (4 + 30) = 34; at scale 2 it is 68.
    return juce::roundToInt ((float) (markerSize + 30) * scale);
}

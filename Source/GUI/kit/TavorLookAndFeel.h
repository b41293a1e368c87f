#pragma once

#include "GUI/kit/MultiSliderComponent.h"
#include "GUI/kit/PeakMeterComponent.h"

/**
    The kit's base look-and-feel: draws a StripImageSlider from its film strip
    (rotary) or thumb image (linear), the multi-slider's background and the
    peak meter as a plain bar or a row of 1-px columns.

    Threads: message thread only (it draws while components paint).
*/
class TavorLookAndFeel : public juce::LookAndFeel_V3,
                         public MultiSliderComponent::TavorLookAndFeelMethods,
                         public PeakMeterComponent::TavorLookAndFeelMethods
{
public:
    TavorLookAndFeel();

    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    void drawMultiSliderBackground (juce::Graphics&, MultiSliderComponent&) override;
    float getMultiSliderBarGap (MultiSliderComponent&) override;

    void drawPeakMeter (juce::Graphics&, PeakMeterComponent&, float level, float dBLevel) override;

    /** The film-strip frame a rotary strip slider shows at a proportional position:
        side s, frame index k (0..n-1) and the column (1 for disabled frames). */
    struct StripFrame
    {
        int side, index, column;
    };
    static StripFrame getStripFrame (const juce::Image&, bool hasDisabledImages, bool drawDisabled, float proportion);

    /** True for the four vertical slider styles. */
    static bool isVerticalStyle (juce::Slider::SliderStyle) noexcept;

    /** A slider counts as disabled when it or a parent is disabled. */
    static bool isDrawnDisabled (const juce::Component&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavorLookAndFeel)
};

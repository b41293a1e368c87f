#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A slider that carries a film strip (rotary) or a thumb image (linear) for
    the look-and-feel to draw. The skin loader writes the public fields directly.

    Threads: message thread only.
*/
class StripImageSlider : public juce::Slider
{
public:
    StripImageSlider() = default;
    explicit StripImageSlider (const juce::String& name) : juce::Slider (name) {}
    StripImageSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition) : juce::Slider (style, textBoxPosition) {}

    juce::Image image;                ///< the strip or thumb; null until given
    bool doubleResolution = false;    ///< an "@2" image, shown at half its pixel size
    float scale = 1.0f;               ///< size factor of a thumb image
    bool hasDisabledImages = false;   ///< a film strip with a second column of disabled frames

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripImageSlider)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A panel that is one picture: the skin hands it an image (normal or double
    resolution, shown at half its pixel size) and the interface scale; the panel
    takes the image's size and draws it stretched to its bounds. Many panels
    derive from it.

    Threads: message thread only.
*/
class ImageBasedComponent : public juce::Component
{
public:
    ImageBasedComponent() = default;
    explicit ImageBasedComponent (const juce::String& name) : juce::Component (name) {}

    /** Stores the image and resizes to it (keeping the position). The same image
        object with the same flag and scale does nothing, so a size set by hand stays. */
    void setImage (const juce::Image& image, bool doubleResolution, float scale);

    const juce::Image& getImage() const noexcept { return image; }
    bool isDoubleResolution() const noexcept { return doubleResolution; }
    float getImageScale() const noexcept { return scale; }

    void paint (juce::Graphics&) override;

private:
    juce::Image image;
    bool doubleResolution = false;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageBasedComponent)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A button drawn from a strip of state frames: row 0 normal, row 1 pressed or
    toggled on; column 0 plain and, when the strip has over frames, column 1 the
    same states under the mouse. A disabled button is darkened by a 0x66 black
    mask in the shape of its frame.

    Threads: message thread only.
*/
class StripImageButton : public juce::Button
{
public:
    StripImageButton (const juce::String& name, const juce::Image& image = {}, bool hasOverFrames = false);

    /** Stores the strip and computes the frame size; the same image and flag does nothing.
        The button's opacity follows the image: opaque exactly when it has no alpha channel. */
    void setImage (const juce::Image& image, bool doubleResolution);

    const juce::Image& getImage() const noexcept { return image; }
    bool isDoubleResolution() const noexcept { return doubleResolution; }
    bool hasOverFrameColumn() const noexcept { return hasOverFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void updateFrameSize();

    juce::Image image;
    bool hasOverFrames;
    int frameWidth = 0, frameHeight = 0;
    bool doubleResolution = false;
    bool hasImageBeenSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripImageButton)
};

/*
 * Draws a button from one image cut into a grid of equal frames. setImage stores the strip and
 * derives the frame size from it. paintButton then picks a frame from the hover, pressed and
 * toggle states.
 */
#include "GUI/kit/StripImageButton.h"

StripImageButton::StripImageButton (const juce::String& name, const juce::Image& strip, bool overFrames)
    : juce::Button (name),
      hasOverFrames (overFrames)
{
    setImage (strip, false);
}

void StripImageButton::setImage (const juce::Image& newImage, bool newDoubleResolution)
{
    // The early return keeps repeated skin loads from repainting. hasImageBeenSet makes the
    // constructor's first call run even when the image is null.
    if (hasImageBeenSet && newImage == image && newDoubleResolution == doubleResolution)
        return;

    hasImageBeenSet = true;
    image = newImage;
    doubleResolution = newDoubleResolution;
    updateFrameSize();

    // A later image with alpha makes the button see-through again, so that no
    // stale pixels of an earlier opaque skin stay behind it.
    setOpaque (image.isValid() && ! image.hasAlphaChannel());
    repaint();
}

void StripImageButton::updateFrameSize()
{
    if (! image.isValid())
    {
        frameWidth = frameHeight = 0;
        return;
    }

    // Halving is integer division. A 101-pixel-wide strip with over frames gives 50-pixel frames,
    // and its last pixel column is never drawn.
    frameWidth = hasOverFrames ? image.getWidth() / 2 : image.getWidth();
    frameHeight = image.getHeight() / 2;
}

void StripImageButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // A null strip, or one only 1 pixel high (frame height 0), paints nothing.
    if (! image.isValid() || frameWidth <= 0 || frameHeight <= 0)
        return;

    const auto column = (highlighted && hasOverFrames) ? 1 : 0;
    const auto row = (down || getToggleState()) ? 1 : 0;

    g.setOpacity (1.0f);
    g.drawImage (image, 0, 0, getWidth(), getHeight(),
                 column * frameWidth, row * frameHeight, frameWidth, frameHeight);

    if (! isEnabled())
    {
        g.setColour (juce::Colour (0x66000000));
        // The final true fills the source rectangle's alpha shape with the current translucent
        // colour instead of drawing its pixels.
        g.drawImage (image, 0, 0, getWidth(), getHeight(),
                     column * frameWidth, frameHeight, frameWidth, frameHeight, true);
    }
}

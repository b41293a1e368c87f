/*
 * Shows a single image stretched to its bounds, and setImage sizes the component from that image.
 */
#include "GUI/kit/ImageBasedComponent.h"

void ImageBasedComponent::setImage (const juce::Image& newImage, bool newDoubleResolution, float newScale)
{
    if (newImage == image && newDoubleResolution == doubleResolution && newScale == scale)
        return;

    doubleResolution = newDoubleResolution;
    scale = newScale;
    image = newImage;

    // Double resolution halves the scale, so a 200 x 80 image at scale 1.5 gives 150 x 60.
    const auto s = doubleResolution ? scale * 0.5f : scale;

    if (image.isValid())
        setSize (juce::roundToInt ((float) image.getWidth() * s), juce::roundToInt ((float) image.getHeight() * s));
    else
        setSize (0, 0);
}

void ImageBasedComponent::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    g.setOpacity (1.0f);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

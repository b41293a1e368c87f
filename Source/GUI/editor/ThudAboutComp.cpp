/*
 * Draws the about overlay: a translucent fill over the whole component, a centred picture that
 * ignores clicks, and a version label placed from the picture's top-left corner. setImage sizes
 * the picture from the image and the interface scale, then calls resized. resized centres the
 * picture and derives the label's bounds and font height from the current look-and-feel's scale.
 */
#include "GUI/editor/ThudAboutComp.h"

#include "GUI/kit/EmbeddedTypefaces.h"
#include "GUI/kit/ThudLookAndFeel.h"

ThudAboutComp::ThudAboutComp()
{
    picture.setImagePlacement (juce::RectanglePlacement::centred);
    picture.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);

    versionLine.setFont (fonts.getFont (EmbeddedTypefaces::condensedFont).withHeight (12.0f));
    versionLine.setColour (juce::Label::textColourId, juce::Colour (0xffd3d3d3));
    versionLine.setInterceptsMouseClicks (false, false);
    versionLine.setLookAndFeel (&labelLook);
    addAndMakeVisible (versionLine);
}

ThudAboutComp::~ThudAboutComp()
{
    versionLine.setLookAndFeel (nullptr);
}

void ThudAboutComp::setImage (const juce::Image& image, bool doubleResolution, float scale)
{
    if (image != picture.getImage())
    {
        picture.setImage (image);
        repaint();
    }

    // A double-resolution image is shown at half its pixel size per unit of scale: a 1200×400
    // image at scale 1 gives f = 0.5 and a 600×200 picture, and at scale 2 it gives f = 1 and
    // keeps 1200×400.
    const auto f = doubleResolution ? scale * 0.5f : scale;
    picture.setSize (juce::roundToInt ((float) image.getWidth() * f), juce::roundToInt ((float) image.getHeight() * f));
    // Resizing the picture does not resize this component, so resized is called here to re-centre
    // the picture and move the label with it.
    resized();
}

void ThudAboutComp::setVersionText (const juce::String& text)
{
    versionLine.setText (text, juce::dontSendNotification);
}

void ThudAboutComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffd3d3d3).withAlpha ((juce::uint8) 0x26));
}

void ThudAboutComp::resized()
{
    auto* lf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel());
    // Falls back to scale 1 when the look-and-feel is not a ThudLookAndFeel.
    const auto s = lf != nullptr ? lf->scale : 1.0f;
    const auto w = getWidth();

    picture.setCentrePosition (w / 2, getHeight() / 2);
    const auto px = picture.getX(), py = picture.getY();

    // At s = 2 with px = 100 and w = 1400, the label starts at x = 1152 and is 1400 − 1052 − 10 −
    // 100 = 238 wide, ending 10 pixels short of the right edge.
    versionLine.setBounds (px + (int) (526.0f * s), py + (int) (106.0f * s),
                           w - (int) (526.0f * s) - (int) (5.0f * s) - px, (int) (15.0f * s));
    // The text grows with its line and the picture, or it would shrink to half their size at 200 %.
    versionLine.setFont (versionLine.getFont().withHeight (12.0f * s));
}

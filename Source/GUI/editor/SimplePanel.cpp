/*
 * Paints a click slot's drop hint, a fill with centred text in the colours from setColours(), and
 * lets every mouse click pass through.
 */
#include "GUI/editor/SimplePanel.h"

#include "GUI/kit/ThudLookAndFeel.h"

SimplePanel::SimplePanel()
{
    setInterceptsMouseClicks (false, false);
}

void SimplePanel::setColours (juce::Colour fill, juce::Colour text)
{
    fillColour = fill;
    textColour = text;
    repaint();
}

void SimplePanel::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
    // The skin's label font at 14 design pixels, scaled with the interface.
    auto* lf = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel());
    // Without ThudLookAndFeel, a plain 14-pixel font at scale 1 is used.
    const auto s = lf != nullptr ? lf->scale : 1.0f;
    g.setFont (lf != nullptr ? lf->getStoredLabelFont().withHeight (14.0f * s) : juce::Font (14.0f));
    g.setColour (textColour);
    g.drawText ("Drop click file here", getLocalBounds(), juce::Justification::centred, true);
}

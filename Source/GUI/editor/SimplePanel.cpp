#include "GUI/editor/SimplePanel.h"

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
    g.setColour (textColour);
    g.drawText ("Drop click file here", getLocalBounds(), juce::Justification::centred, true);
}

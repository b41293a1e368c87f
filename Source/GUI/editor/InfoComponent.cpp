/*
 * Shows a message as a centred label over a translucent black veil. The label lets clicks pass
 * through, so every click reaches mouseDown, which hides the whole component.
 */
#include "GUI/editor/InfoComponent.h"

InfoComponent::InfoComponent()
{
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void InfoComponent::setMessage (const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

void InfoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
}

void InfoComponent::resized()
{
    label.setBounds (getLocalBounds());
}

void InfoComponent::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

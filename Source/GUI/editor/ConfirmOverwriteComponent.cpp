#include "GUI/editor/ConfirmOverwriteComponent.h"

#include "BuiltInPictures.h"
#include "GUI/kit/ThudLookAndFeel.h"

ConfirmOverwriteComponent::ConfirmOverwriteComponent()
    : confirmButton ("confirmSaveButton", BuiltInPictures::saveButton(), true),
      cancelButton ("confirmCancelButton", BuiltInPictures::cancelButton(), true)
{
    addAndMakeVisible (background);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    confirmButton.addListener (this);
    cancelButton.addListener (this);
}

ConfirmOverwriteComponent::~ConfirmOverwriteComponent() = default;

void ConfirmOverwriteComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc00b0d0e));
}

void ConfirmOverwriteComponent::resized()
{
    auto* thud = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel());
    const auto s = thud != nullptr ? thud->scale : 1.0f;
    auto px = [s] (int v) { return juce::roundToInt ((float) v * s); };

    // Centred, 6 pixels below the middle.
    background.setCentrePosition (juce::roundToInt ((float) getWidth() * 0.5f), juce::roundToInt ((float) getHeight() * 0.5f) + 6);
    const auto bx = background.getX(), by = background.getY();

    confirmButton.setBounds (bx + px (85), by + px (107), px (72), px (18));
    cancelButton.setBounds (bx + px (175), by + px (107), px (72), px (18));
}

void ConfirmOverwriteComponent::visibilityChanged()
{
    resized();
}

void ConfirmOverwriteComponent::buttonClicked (juce::Button* button)
{
    confirmed = button == &confirmButton;
    sendChangeMessage();
}

/*
 * Shows an overlay that asks whether an existing file should be replaced. The answer is stored in
 * confirmed and reported by a change message, so the owner reads isConfirmed() when it hears one.
 * The buttons and the question are laid out relative to the centred background picture, in design
 * pixels times the scale of the Thud look-and-feel.
 */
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

    question.setName ("confirmOverwriteQuestion");
    question.setJustificationType (juce::Justification::centred);
    question.setColour (juce::Label::textColourId, juce::Colour (0xffc4c9ce));
    question.setInterceptsMouseClicks (false, false);
    question.setMinimumHorizontalScale (0.7f);
    question.setText ("Replace the file of this name?", juce::dontSendNotification);
    addAndMakeVisible (question);

    // The buttons answer by mouse; the keys go to the overlay itself.
    confirmButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);
    // Only the overlay takes the keyboard focus, so Escape and Return reach keyPressed.
    setWantsKeyboardFocus (true);
}

void ConfirmOverwriteComponent::setQuestion (const juce::String& text)
{
    question.setText (text, juce::dontSendNotification);
}

juce::String ConfirmOverwriteComponent::questionFor (const juce::File& file, const juce::File& libraryFolder)
{
    const auto folder = file.getParentDirectory();
    // Backslashes become slashes, so Windows paths read the same. For the library /Lib and the
    // file /Lib/User/Analog/Round.thud, the place is User/Analog. Outside the library, only the
    // parent folder's name is used.
    const auto place = folder.isAChildOf (libraryFolder) ? folder.getRelativePathFrom (libraryFolder).replaceCharacter ('\\', '/')
                                                         : folder.getFileName();
    return "Replace \"" + file.getFileNameWithoutExtension() + "\" in " + place + "?";
}

ConfirmOverwriteComponent::~ConfirmOverwriteComponent() = default;

void ConfirmOverwriteComponent::paint (juce::Graphics& g)
{
    // Translucent near-black, so the editor shows dimly behind the overlay.
    g.fillAll (juce::Colour (0xc00b0d0e));
}

void ConfirmOverwriteComponent::resized()
{
    auto* thud = dynamic_cast<ThudLookAndFeel*> (&getLookAndFeel());
    // Any other look-and-feel lays the overlay out at scale 1.
    const auto s = thud != nullptr ? thud->scale : 1.0f;
    auto px = [s] (int v) { return juce::roundToInt ((float) v * s); };

    // Centred, 6 pixels below the middle.
    background.setCentrePosition (juce::roundToInt ((float) getWidth() * 0.5f), juce::roundToInt ((float) getHeight() * 0.5f) + 6);
    // The remaining children are placed from the background's top-left corner.
    const auto bx = background.getX(), by = background.getY();

    confirmButton.setBounds (bx + px (85), by + px (107), px (72), px (18));
    cancelButton.setBounds (bx + px (175), by + px (107), px (72), px (18));
    question.setBounds (bx + px (20), by + px (54), px (280), px (40));
    // The text is 12 points high at scale 1 and grows with the scale.
    question.setFont (question.getFont().withHeight (12.0f * s));
}

void ConfirmOverwriteComponent::visibilityChanged()
{
    // The layout is redone on every show or hide, so it follows the current scale.
    resized();
}

void ConfirmOverwriteComponent::buttonClicked (juce::Button* button)
{
    // Any button other than confirm counts as a cancel.
    answer (button == &confirmButton);
}

bool ConfirmOverwriteComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        answer (key == juce::KeyPress::returnKey);
        return true;
    }

    // Other keys are left to the parents.
    return false;
}

void ConfirmOverwriteComponent::answer (bool confirm)
{
    // Set before the message, so a listener reading isConfirmed() sees this answer.
    confirmed = confirm;
    sendChangeMessage();
}

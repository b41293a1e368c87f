/*
 * Forwards each click to the owner, passing whether the right mouse button was down.
 */
#include "GUI/editor/BrowseClickButton.h"

BrowseClickButton::BrowseClickButton (Owner& o)
    : juce::TextButton (juce::String()),
      owner (o)
{
}

void BrowseClickButton::clicked (const juce::ModifierKeys& modifiers)
{
    owner.clickSlotButtonClicked (*this, modifiers.isRightButtonDown());
}

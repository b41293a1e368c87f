/*
 * Sends every click that is not made with the right button straight to the given handler, so a
 * right click does nothing here.
 */
#include "GUI/editor/StripImageButtonNoRightClick.h"

StripImageButtonNoRightClick::StripImageButtonNoRightClick (const juce::String& name, juce::Button::Listener& h)
    : StripImageButton (name, {}, false),
      handler (h)
{
}

void StripImageButtonNoRightClick::clicked (const juce::ModifierKeys& modifiers)
{
    if (! modifiers.isRightButtonDown())
        handler.buttonClicked (this);
}

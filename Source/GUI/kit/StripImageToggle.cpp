#include "GUI/kit/StripImageToggle.h"

StripImageToggle::StripImageToggle (const juce::String& name, const juce::Image& strip)
    : StripImageButton (name, strip, false)
{
    setClickingTogglesState (true);
}

// juce::Button clicks on any mouse button, and a param button's toggle clicks
// on the press itself: a right click would flip the parameter.
void StripImageToggle::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        StripImageButton::mouseDown (e);
}

void StripImageToggle::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        StripImageButton::mouseDrag (e);
}

void StripImageToggle::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        StripImageButton::mouseUp (e);
}

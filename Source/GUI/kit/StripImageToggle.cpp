#include "GUI/kit/StripImageToggle.h"

StripImageToggle::StripImageToggle (const juce::String& name, const juce::Image& strip)
    : StripImageButton (name, strip, false)
{
    setClickingTogglesState (true);
}

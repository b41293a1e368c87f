#pragma once

#include "GUI/kit/StripImageButton.h"

/**
    A strip-image button without over frames whose click toggles its state
    before the listeners are told.

    Threads: message thread only.
*/
class StripImageToggle : public StripImageButton
{
public:
    StripImageToggle (const juce::String& name, const juce::Image& image = {});

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripImageToggle)
};

#pragma once

#include "GUI/kit/StripImageButton.h"

/**
    A strip-image button without over frames whose click toggles its state
    before the listeners are told. Only the left button clicks it: a right
    click is left to whoever shows a menu for it (the press still reaches the
    mouse listeners).

    Threads: message thread only.
*/
class StripImageToggle : public StripImageButton
{
public:
    StripImageToggle (const juce::String& name, const juce::Image& image = {});

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripImageToggle)
};

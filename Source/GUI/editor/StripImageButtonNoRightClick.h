#pragma once

#include "GUI/kit/StripImageButton.h"

/**
    A strip-image button (no over frames) whose left clicks go straight to the
    editor's button handler, not through the listener list; a right click does
    nothing here and is left to the editor's MIDI-learn menu. Used for the
    previous and next preset buttons.

    Threads: message thread only. The handler must outlive the button.
*/
class StripImageButtonNoRightClick : public StripImageButton
{
public:
    StripImageButtonNoRightClick (const juce::String& name, juce::Button::Listener& handler);

protected:
    using StripImageButton::clicked;
    void clicked (const juce::ModifierKeys&) override;

private:
    juce::Button::Listener& handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripImageButtonNoRightClick)
};

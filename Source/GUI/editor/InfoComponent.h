#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A message over the whole window: a dark veil with one centred line of
    text. A click anywhere on it hides it.

    Threads: message thread only.
*/
class InfoComponent : public juce::Component
{
public:
    InfoComponent();

    /** The text shown; no notification. */
    void setMessage (const juce::String& text);
    juce::String getMessage() const { return label.getText(); }
    const juce::Label& getLabel() const noexcept { return label; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoComponent)
};

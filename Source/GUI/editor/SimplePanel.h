#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drop overlay of one click slot: a fill and the words "Drop click file
    here", both see-through until a file drag over the slot gives them colours.
    It takes no mouse clicks, nor do its children, so the slot's controls under
    it stay usable.

    Threads: message thread only.
*/
class SimplePanel : public juce::Component
{
public:
    SimplePanel();

    /** Sets both colours and repaints. */
    void setColours (juce::Colour fill, juce::Colour text);

    juce::Colour getFillColour() const noexcept { return fillColour; }
    juce::Colour getTextColour() const noexcept { return textColour; }

    void paint (juce::Graphics&) override;

private:
    juce::Colour fillColour { 0x00000000 }, textColour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePanel)
};

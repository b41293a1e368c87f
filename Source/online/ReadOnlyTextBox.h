#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The popups' text box: multi-line with word wrap, read-only, without caret,
    keyboard focus, background or outline, light grey text.

    Threads: message thread only.
*/
class ReadOnlyTextBox : public juce::TextEditor
{
public:
    ReadOnlyTextBox();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadOnlyTextBox)
};

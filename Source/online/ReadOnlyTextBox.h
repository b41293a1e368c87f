#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The popups' text box: multi-line with word wrap, read-only, without caret,
    keyboard focus, background or outline, light grey text.

    Text from the network goes in through setUntrustedText: the text editor
    splits a word too long for its line in time that grows with the square of
    the word's length, so such a word is broken into lines of at most
    maxWordLength characters first.

    Threads: message thread only.
*/
class ReadOnlyTextBox : public juce::TextEditor
{
public:
    /** Longer than any word or link of a real text. */
    static constexpr int maxWordLength = 100;

    ReadOnlyTextBox();

    /** Shows the text with its over-long words broken, without notification. */
    void setUntrustedText (const juce::String& text);

    /** The text with a line break after every maxLength characters of a word (a run of
        characters that are not white space) where more of the word follows; all else unchanged. */
    static juce::String breakLongWords (const juce::String& text, int maxLength = maxWordLength);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadOnlyTextBox)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The popups' text box: multi-line with word wrap, read-only, without caret,
    keyboard focus, background or outline, light grey text.

    Text from the network goes in through setUntrustedText: the text editor
    splits a word too long for its line in time that grows with the square of
    the word's length, so such a word is broken into lines of at most
    maxWordLength characters first, about what one line of the boxes holds.

    Threads: message thread only.
*/
class ReadOnlyTextBox : public juce::TextEditor
{
public:
    /** Longer than any word of a real text; a link that long is broken about where the
        box would wrap it anyway (a line holds some 40 to 50 characters). */
    static constexpr int maxWordLength = 40;

    ReadOnlyTextBox();

    /** Shows the text with its over-long words broken, without notification. */
    void setUntrustedText (const juce::String& text);

    /** The text with a line break after every maxLength characters of a word (a run of
        characters that are not white space) where more of the word follows; all else unchanged. */
    static juce::String breakLongWords (const juce::String& text, int maxLength = maxWordLength);

    /** Wraps the words only while there is room for a few characters a line: in a box without
        any, the text editor would make a line of every character, again at every layout. */
    void resized() override;

private:
    bool wrapping = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadOnlyTextBox)
};

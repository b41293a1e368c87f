/*
 * Gives the box its read-only look and switches word wrap as its width changes. Network text goes
 * through breakLongWords, which scans once for an over-long word and copies the text with breaks
 * only when it finds one.
 */
#include "GUI/online/ReadOnlyTextBox.h"

ReadOnlyTextBox::ReadOnlyTextBox()
{
    setMultiLine (true, wrapping);
    setReadOnly (true);
    setCaretVisible (false);
    setWantsKeyboardFocus (false);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffd3d3d3));
}

void ReadOnlyTextBox::resized()
{
    juce::TextEditor::resized();

    const auto textWidth = getWidth() - getBorder().getLeftAndRight() - getLeftIndent();

    // Wrapping is on only when the text area is wider than two lines' height, so with a 12-pixel
    // font it needs above 24 pixels. The flag is compared first, so a resize that leaves it
    // unchanged causes no layout.
    if (const auto shouldWrap = (float) textWidth > 2.0f * getFont().getHeight(); shouldWrap != wrapping)
    {
        wrapping = shouldWrap;
        setMultiLine (true, wrapping);   // lays the text out again
    }
}

void ReadOnlyTextBox::setUntrustedText (const juce::String& text)
{
    setText (breakLongWords (text), false);
}

juce::String ReadOnlyTextBox::breakLongWords (const juce::String& text, int maxLength)
{
    jassert (maxLength > 0);
    // Release builds skip the assertion; the clamp keeps the preallocation below from dividing by
    // zero.
    maxLength = juce::jmax (1, maxLength);

    // Words end where the text editor ends them: at white space.
    int wordLength = 0;
    bool needsBreaks = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        wordLength = juce::CharacterFunctions::isWhitespace (*p) ? 0 : wordLength + 1;

        if (wordLength > maxLength)
        {
            needsBreaks = true;
            break;
        }
    }

    if (! needsBreaks)
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8() + text.getNumBytesAsUTF8() / (size_t) maxLength + 8);
    wordLength = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (juce::CharacterFunctions::isWhitespace (c))
        {
            wordLength = 0;
        }
        else if (wordLength == maxLength)
        {
            // With maxLength 3, "abcdefg" becomes "abc\ndef\ng": the character that would be a
            // word's fourth goes after a break and counts as the first of the next line.
            result << (juce::juce_wchar) '\n';
            wordLength = 1;
        }
        else
        {
            ++wordLength;
        }

        result << c;
    }

    return result;
}

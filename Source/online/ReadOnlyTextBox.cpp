/*
 * Configures the text box in its constructor: wrapped multi-line, read-only, no caret or focus,
 * transparent background and outlines, light grey text.
 */
#include "online/ReadOnlyTextBox.h"

ReadOnlyTextBox::ReadOnlyTextBox()
{
    setMultiLine (true, true);
    setReadOnly (true);
    setCaretVisible (false);
    setWantsKeyboardFocus (false);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffd3d3d3));
}

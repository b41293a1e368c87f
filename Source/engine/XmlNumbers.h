#pragma once

#include <juce_core/juce_core.h>

/**
    Numbers in the product's XML documents (state, curves, equaliser files).

    They are written with 20 significant digits in general notation, as a C++
    output stream with precision 20 writes a double, so a float read back is
    bit-exact: 0.5 gives "0.5", the float nearest 0.1 gives
    "0.10000000149011611938". Reading treats a value that is not finite
    ("nan", "inf", or too large for a double) like a missing one; text that
    is no number reads as 0, and a number followed by other text as the
    number. Reading never overflows, whatever the text.
*/
namespace XmlNumbers
{
/** The text of a number, independent of the user's locale. */
juce::String toText (double value);

/** The attribute as a number; fallback when it is missing or not finite. */
double readFinite (const juce::XmlElement& element, juce::StringRef attributeName, double fallback);

/** The leading number of the text (after white space): 0 when there is none, an infinity
        when it is too large, 0 when too small. */
double parseDouble (const juce::String& text);

/** The attribute as an integer, clamped to the range of int; fallback when it is missing. */
int readInt (const juce::XmlElement& element, juce::StringRef attributeName, int fallback);
}

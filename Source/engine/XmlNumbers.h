#pragma once

#include <juce_core/juce_core.h>

/**
    Numbers in the product's XML documents (state, curves, equaliser files).

    They are written with 20 significant digits in general notation, as a C++
    output stream with precision 20 writes a double, so a float read back is
    bit-exact: 0.5 gives "0.5", the float nearest 0.1 gives
    "0.10000000149011611938". Reading treats a value that is not finite
    ("nan", "inf") like a missing one.
*/
namespace XmlNumbers
{
    /** The text of a number, independent of the user's locale. */
    juce::String toText (double value);

    /** The attribute as a number; fallback when it is missing or not finite. */
    double readFinite (const juce::XmlElement& element, juce::StringRef attributeName, double fallback);
}

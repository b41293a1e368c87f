#pragma once

#include "engine/MasterEq.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

/**
    The ".eq" document: four "filter" children with "q", "f", "g" (the gain as a
    linear factor) and "bypass", numbers written so that a float reads back
    bit-exactly. Reading takes whatever a file holds without trusting it: the
    caller keeps the values within its ranges.
*/
struct EqFile
{
    /** One band as the document holds it. */
    struct Band
    {
        float q = 0.707f, hz = 1000.0f, gain = 1.0f;
        bool bypassed = false;
    };

    using Bands = std::array<Band, MasterEq::numBands>;

    /** A new element named tagName with one "filter" child per band. */
    static std::unique_ptr<juce::XmlElement> write (const Bands& bands, const juce::String& tagName);

    /** The bands of the element's first four children, by position: a child that is not
        a "filter" gives none. A number that is missing or not finite reads as NaN, a
        missing "bypass" as active. Nothing at all for a null element. */
    static std::array<std::optional<Band>, MasterEq::numBands> read (const juce::XmlElement* element);
};

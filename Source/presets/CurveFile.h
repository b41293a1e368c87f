#pragma once

#include "engine/EnvelopeNode.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    The nodes of an envelope as a document: the ".curve" file (tag "env") and
    the envelopes of a state document (one tag each). One "point" child per
    node with "x", "y" and "c" (the curve), numbers written so that a float
    reads back bit-exactly. Reading takes whatever a document holds without
    trusting it: at most ThudEnvelope::maximumNodesFromXml points, a number that
    is missing or not finite as 0; the envelope keeps the values within its ranges.
*/
struct CurveFile
{
    /** A point read, with its position among all the element's children. */
    struct Point
    {
        EnvelopeNode node;
        int position = 0;
    };

    struct Contents
    {
        std::vector<Point> points;

        /** With more than one child the points replace an envelope's nodes; with one, a point is added. */
        bool replacesNodes = false;

        std::vector<EnvelopeNode> getNodes() const;
    };

    /** A new element named tag with one "point" child per node. */
    static std::unique_ptr<juce::XmlElement> write (const std::vector<EnvelopeNode>& nodes, const juce::String& tag);

    /** The "point" children of an element written by write(); nothing for a null element. */
    static std::optional<Contents> read (const juce::XmlElement* element);
};

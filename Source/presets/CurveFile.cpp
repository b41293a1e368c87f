/*
 * Converts envelope nodes to and from "point" children of one element. write emits one child per
 * node, in the nodes' order. read collects up to ThudEnvelope::maximumNodesFromXml points, each
 * tagged with its index among all the element's children, and reads a missing or non-finite number
 * as 0. getNodes drops those indices for a caller that only needs the nodes.
 */
#include "presets/CurveFile.h"
#include "engine/ThudEnvelope.h"
#include "engine/XmlNumbers.h"

std::vector<EnvelopeNode> CurveFile::Contents::getNodes() const
{
    std::vector<EnvelopeNode> nodes;
    nodes.reserve (points.size());

    for (const auto& point : points)
        nodes.push_back (point.node);

    return nodes;
}

std::unique_ptr<juce::XmlElement> CurveFile::write (const std::vector<EnvelopeNode>& nodes, const juce::String& tag)
{
    auto element = std::make_unique<juce::XmlElement> (tag);

    // Prepended from the last node to the first: appending walks the whole child list each time.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node)
    {
        auto* point = new juce::XmlElement ("point");
        point->setAttribute ("x", XmlNumbers::toText ((double) node->x));
        point->setAttribute ("y", XmlNumbers::toText ((double) node->y));
        point->setAttribute ("c", XmlNumbers::toText ((double) node->curve));
        // The element takes ownership of point. Prepending in reverse leaves the children in the
        // nodes' order: nodes A, B, C end with A first.
        element->prependChildElement (point);
    }

    return element;
}

std::optional<CurveFile::Contents> CurveFile::read (const juce::XmlElement* element)
{
    if (element == nullptr)
        return std::nullopt;

    Contents contents;
    // Counts every child, point or not, so a point that follows one foreign child gets position 1.
    int position = 0;

    for (auto* child : element->getChildIterator())
    {
        if (child->hasTagName ("point") && (int) contents.points.size() < ThudEnvelope::maximumNodesFromXml)
        {
            const EnvelopeNode node { (float) XmlNumbers::readFinite (*child, "x", 0.0),
                                      (float) XmlNumbers::readFinite (*child, "y", 0.0),
                                      (float) XmlNumbers::readFinite (*child, "c", 0.0) };
            contents.points.push_back ({ node, position });
        }

        ++position;
    }

    // Counts all children, not only points: a lone "point" gives false, while one point plus any
    // other child gives true.
    contents.replacesNodes = element->getNumChildElements() > 1;
    return contents;
}

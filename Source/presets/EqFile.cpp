/*
 * Writes the master EQ's bands as "filter" children and reads them back by position into optional
 * bands. A slot stays nullopt when its child is missing or is not a filter.
 */
#include "presets/EqFile.h"
#include "engine/XmlNumbers.h"

#include <limits>

std::unique_ptr<juce::XmlElement> EqFile::write (const Bands& bands, const juce::String& tagName)
{
    auto root = std::make_unique<juce::XmlElement> (tagName);

    for (const auto& band : bands)
    {
        auto* filter = root->createNewChildElement ("filter");
        filter->setAttribute ("q", XmlNumbers::toText (band.q));
        filter->setAttribute ("f", XmlNumbers::toText (band.hz));
        filter->setAttribute ("g", XmlNumbers::toText (band.gain));
        filter->setAttribute ("bypass", band.bypassed ? "1" : "0");
    }

    return root;
}

std::array<std::optional<EqFile::Band>, MasterEq::numBands> EqFile::read (const juce::XmlElement* element)
{
    std::array<std::optional<Band>, MasterEq::numBands> bands;

    if (element == nullptr)
        return bands;

    // Children past the numBands-th are never looked at. With only two children, bands 0 and 1 can
    // be filled and the rest stay nullopt.
    const auto numChildren = juce::jmin (element->getNumChildElements(), MasterEq::numBands);

    for (int b = 0; b < numChildren; ++b)
    {
        const auto* child = element->getChildElement (b);

        if (! child->hasTagName ("filter"))
            continue;

        const auto read = [child] (const char* name) {
            // With the NaN default, a missing or non-finite attribute reaches the caller as NaN
            // rather than as a plausible number.
            return (float) XmlNumbers::readFinite (*child, name, std::numeric_limits<double>::quiet_NaN());
        };

        // getBoolAttribute without a default reads a missing "bypass" as false, so the band is
        // active.
        bands[(size_t) b] = Band { read ("q"), read ("f"), read ("g"), child->getBoolAttribute ("bypass") };
    }

    return bands;
}

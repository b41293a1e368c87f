#include "engine/XmlNumbers.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace XmlNumbers
{
juce::String toText (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream.precision (20);
    stream << value;
    return juce::String (stream.str());
}

double readFinite (const juce::XmlElement& element, juce::StringRef attributeName, double fallback)
{
    if (! element.hasAttribute (attributeName))
        return fallback;

    const auto value = element.getDoubleAttribute (attributeName, fallback);
    return std::isfinite (value) ? value : fallback;
}
}

/*
 * Writes doubles as locale-independent text and reads them back with std::from_chars, which
 * ignores the locale and never throws. numberStart and isTooLarge prepare the text for from_chars
 * and sort an overflow into too large or too small. parseDouble and readInt fold every failure
 * into a value: 0, a signed infinity or the int limits. readFinite and readInt add the fallback
 * for a missing attribute, and readFinite also uses it for a value that is not finite.
 */
#include "engine/XmlNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace
{
/** Start of the number: white space skipped, a '+' dropped (from_chars takes neither). */
const char* numberStart (const char* text, const char* end, bool& negative)
{
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r'))
        ++text;

    // from_chars takes a leading '-' itself, so the minus stays in the text; the flag is needed
    // only to sign an out-of-range result.
    negative = text < end && *text == '-';

    // "+5" becomes "5", but "+-5" and "++5" keep their '+', so from_chars finds no number and they
    // read as 0.
    if (text < end && *text == '+' && text + 1 < end && *(text + 1) != '-' && *(text + 1) != '+')
        ++text;

    return text;
}

/** Whether an out-of-range number was too large (rather than too small). */
bool isTooLarge (const char* begin, const char* end)
{
    // Only the span from_chars matched is scanned: "1e-400" has 'e' then '-' and is too small,
    // giving 0; "1e400", or a long run of digits with no exponent, is too large and gives an
    // infinity.
    for (auto* c = begin; c < end; ++c)
        if (*c == 'e' || *c == 'E')
            return ! (c + 1 < end && *(c + 1) == '-');

    return true;
}
}

namespace XmlNumbers
{
juce::String toText (double value)
{
    std::ostringstream stream;
    // The classic locale keeps '.' as the decimal point and adds no digit grouping, whatever the
    // process's global locale is.
    stream.imbue (std::locale::classic());
    stream.precision (20);
    stream << value;
    return juce::String (stream.str());
}

double parseDouble (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto* end = raw + text.getNumBytesAsUTF8();
    bool negative = false;
    const auto* start = numberStart (raw, end, negative);

    double value = 0.0;
    // The general format accepts fixed and scientific forms, and also "inf" and "nan", which
    // readFinite then replaces by its fallback.
    const auto result = std::from_chars (start, end, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        const auto magnitude = isTooLarge (start, result.ptr) ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }

    // result.ptr is not checked, so "2.5abc" reads 2.5; text with no number reads 0.
    return result.ec == std::errc() ? value : 0.0;
}

double readFinite (const juce::XmlElement& element, juce::StringRef attributeName, double fallback)
{
    if (! element.hasAttribute (attributeName))
        return fallback;

    const auto value = parseDouble (element.getStringAttribute (attributeName));
    return std::isfinite (value) ? value : fallback;
}

int readInt (const juce::XmlElement& element, juce::StringRef attributeName, int fallback)
{
    if (! element.hasAttribute (attributeName))
        return fallback;

    const auto text = element.getStringAttribute (attributeName);
    const auto* raw = text.toRawUTF8();
    const auto* end = raw + text.getNumBytesAsUTF8();
    bool negative = false;
    const auto* start = numberStart (raw, end, negative);

    long long value = 0;
    // Parsing into long long lets a value beyond int be clamped below; "3.7" stops at the '.' and
    // reads 3.
    const auto result = std::from_chars (start, end, value);

    // Only a value beyond long long lands here, and it goes to the int limit of its sign.
    if (result.ec == std::errc::result_out_of_range)
        return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();

    if (result.ec != std::errc())
        return 0;

    return (int) std::clamp (value, (long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max());
}
}

/*
 * Reads version text leniently into numbers and orders two versions. parse never fails, since
 * missing or non-numeric parts become 0, so any two strings can be compared; isWellFormed is the
 * strict check for server answers. isOlderThan compares a tuple in which a release ranks above
 * every beta of the same numbers.
 */
#include "online/VersionNumber.h"

#include <tuple>

namespace
{
/** Leading digits after optional white space and sign, held well inside 64 bits. */
juce::int64 leadingNumber (const juce::String& text)
{
    // Each number stops at 10^15; 10^15 * 10 + 9 still fits in 64 bits, so the loop cannot
    // overflow however many digits follow.
    constexpr juce::int64 limit = 1000000000000000LL;
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        value = juce::jmin (limit, value * 10 + (juce::int64) (p.getAndAdvance() - '0'));
    }

    return negative ? -value : value;
}

bool isDigits (const juce::String& text, int maxLength)
{
    return text.isNotEmpty() && text.length() <= maxLength && text.containsOnly ("0123456789");
}
}

VersionNumber VersionNumber::parse (const juce::String& text)
{
    VersionNumber v;
    // The first "b" in either case splits the text: "1.2.0B3" gives beta 3, and in "1.2b3b4" the
    // beta part "3b4" reads as 3.
    const auto b = text.indexOfIgnoreCase ("b");
    auto numbers = text;

    if (b >= 0)
    {
        v.isBeta = true;
        v.betaNumber = leadingNumber (text.substring (b + 1).trim());
        numbers = text.substring (0, b);
    }

    juce::StringArray parts;
    // Parts past the third are ignored; a missing part comes back empty from the array and reads
    // as 0.
    parts.addTokens (numbers.trim(), ".", "\"");

    v.major = leadingNumber (parts[0]);
    v.minor = leadingNumber (parts[1]);
    v.patch = leadingNumber (parts[2]);
    return v;
}

bool VersionNumber::isWellFormed (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > 40)
        return false;

    const auto b = trimmed.indexOfIgnoreCase ("b");
    const auto numbers = b >= 0 ? trimmed.substring (0, b) : trimmed;

    // Beta and every part are capped at nine digits, so each accepted number is below 10^9.
    if (b >= 0 && ! isDigits (trimmed.substring (b + 1), 9))
        return false;

    juce::StringArray parts;
    parts.addTokens (numbers, ".", {});

    if (parts.isEmpty() || parts.size() > 3)
        return false;

    for (const auto& part : parts)
        if (! isDigits (part, 9))
            return false;

    return true;
}

bool VersionNumber::isOlderThan (const VersionNumber& other) const noexcept
{
    const auto key = [] (const VersionNumber& v) {
        // Example: "1.2.0b3" keys as (1,2,0,0,3) and "1.2.0" as (1,2,0,1,0), so the beta is older;
        // the beta number only separates betas.
        return std::make_tuple (v.major, v.minor, v.patch, v.isBeta ? 0 : 1, v.isBeta ? v.betaNumber : 0);
    };

    return key (*this) < key (other);
}

VersionNumber parseVersionString (const juce::String& text)
{
    return VersionNumber::parse (text);
}

bool isOlderVersion (const juce::String& a, const juce::String& b)
{
    return VersionNumber::parse (a).isOlderThan (VersionNumber::parse (b));
}

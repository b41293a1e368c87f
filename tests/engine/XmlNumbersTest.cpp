/*
 * Checks the number helpers for XML attributes. toText writes a double in general notation with
 * twenty significant digits. readFinite reads a double attribute and returns the fallback for a
 * missing or non-finite value. readInt reads an integer clamped to the int range. Writing a float
 * with toText and reading it with readFinite must restore it bit for bit.
 */
#include <gtest/gtest.h>

#include "engine/XmlNumbers.h"

#include <cmath>
#include <cstring>
#include <limits>

TEST (XmlNumbersTest, WritesTwentySignificantDigitsInGeneralNotation)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Twenty digits show a float's exact double value, as 0.1f gives 0.10000000149011611938.
    // Trailing zeros are dropped, so 3000.0 gives 3000, and very large or small magnitudes switch
    // to an exponent, as 1e+21.
    const Case cases[] = { { 0.5, "0.5" },
                           { 3000.0, "3000" },
                           { 0.0, "0" },
                           { -1.0, "-1" },
                           { (double) 0.1f, "0.10000000149011611938" },
                           { (double) 0.707f, "0.70700001716613769531" },
                           { (double) 1.0e-7f, "1.0000000116860974231e-07" },
                           { 1.0e21, "1e+21" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (XmlNumbers::toText (c.value), juce::String (c.text));
    }
}

TEST (XmlNumbersTest, SinglePrecisionValuesSurviveTheRoundTrip)
{
    const float values[] = { 0.1f, 1.0f / 3.0f, 0.70710677f, 1.0e-30f, -0.99999994f,
                             std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max() };

    for (auto v : values)
    {
        juce::XmlElement element ("e");
        element.setAttribute ("v", XmlNumbers::toText ((double) v));
        const auto back = (float) XmlNumbers::readFinite (element, "v", 0.0);

        // Bits are compared rather than values, so the smallest denormal and the largest float
        // must come back exactly, not just close.
        EXPECT_EQ (std::memcmp (&back, &v, sizeof (float)), 0) << element.getStringAttribute ("v");
    }
}

TEST (XmlNumbersTest, ReadsMissingOrNonFiniteNumbersAsTheFallback)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Only a missing or non-finite value gives the fallback 7. An exponent too small underflows to
    // the finite 0, and leading spaces, a sign and trailing text are accepted. Text with no number
    // in front reads as 0, and so does hex, which is read only up to its leading 0.
    const Case cases[] = { { "0.25", 0.25 },
                           { "-3e2", -300.0 },
                           { "nan", 7.0 },
                           { "NaN", 7.0 },
                           { "inf", 7.0 },
                           { "-inf", 7.0 },
                           { "1e999", 7.0 },
                           { "1e9999999999", 7.0 },
                           { "-1e9999999999", 7.0 },
                           { "1e-9999999999", 0.0 },
                           { " +2.5kg", 2.5 },
                           { ".5", 0.5 },
                           { "0x10", 0.0 },
                           { "words", 0.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::XmlElement element ("e");
        element.setAttribute ("v", c.text);
        EXPECT_EQ (XmlNumbers::readFinite (element, "v", 7.0), c.expected);
    }

    juce::XmlElement empty ("e");
    EXPECT_EQ (XmlNumbers::readFinite (empty, "v", 7.0), 7.0);
}

TEST (XmlNumbersTest, IntegersNeverOverflow)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // Digits past the int range saturate at its limits instead of wrapping, trailing text is
    // ignored, and text without digits reads 0.
    const Case cases[] = { { "9", 9 }, { " -12x", -12 }, { "99999999999999999999999", std::numeric_limits<int>::max() }, { "-99999999999", std::numeric_limits<int>::min() }, { "x", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::XmlElement element ("e");
        element.setAttribute ("v", c.text);
        EXPECT_EQ (XmlNumbers::readInt (element, "v", 7), c.expected);
    }

    // Only a missing attribute yields the fallback.
    EXPECT_EQ (XmlNumbers::readInt (juce::XmlElement ("e"), "v", 7), 7);
}

/*
 * Tests how EqFile converts four EQ bands to XML and back. It checks the writer's tag and
 * attribute order, its twenty-digit number form and a bit-exact round trip. It also checks what
 * the reader makes of other tags, extra children, missing or non-finite numbers and a null
 * element. Bands are compared with sameBits, or with NaN counted equal to NaN, because plain float
 * equality fails for NaN.
 */
#include <gtest/gtest.h>

#include "presets/EqFile.h"

#include <cmath>
#include <cstring>

namespace
{
// Compares the stored bits, so a round trip that changed the last bit or the sign of zero fails.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
}

TEST (EqFile, WritesFourFiltersWithTwentySignificantDigits)
{
    // Bands left unset keep their default values; band 2 is checked because its frequency and
    // bypass differ from band 0's.
    EqFile::Bands bands;
    bands[0] = { 0.707f, 50.0f, 1.0f, false };
    bands[2] = { 0.707f, 1000.0f, 1.0f, true };

    const auto xml = EqFile::write (bands, "eq");

    ASSERT_EQ (xml->getNumChildElements(), 4);
    EXPECT_TRUE (xml->hasTagName ("eq"));
    EXPECT_EQ (xml->getNumAttributes(), 0);

    const auto* band3 = xml->getChildElement (2);
    EXPECT_TRUE (band3->hasTagName ("filter"));
    ASSERT_EQ (band3->getNumAttributes(), 4);

    const char* const names[] = { "q", "f", "g", "bypass" };
    // 0.707 as a float is 0.70700001716613769531, written out with twenty significant digits,
    // while whole values such as 1000 and 1 print with no decimals, and bypass is written as 1 or
    // 0.
    const char* const values[] = { "0.70700001716613769531", "1000", "1", "1" };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (band3->getAttributeName (i), names[i]);
        EXPECT_EQ (band3->getAttributeValue (i), values[i]);
    }

    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("f"), "50");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("bypass"), "0");
}

TEST (EqFile, AWrittenDocumentReadsBackBitExactly)
{
    // None of these gains is a round decimal, so a writer that dropped digits would change their
    // bits on the way back.
    const EqFile::Bands bands { { { 0.9f, 63.5f, 0.68765f, false }, { 7.0f, 440.0f, 3.548134f, true }, { 0.2f, 2500.0f, 0.0630957f, false }, { 1.3f, 18000.0f, 1.6788041f, false } } };

    const auto read = EqFile::read (juce::parseXML (EqFile::write (bands, "eq")->toString()).get());

    for (size_t b = 0; b < bands.size(); ++b)
    {
        SCOPED_TRACE (b);
        ASSERT_TRUE (read[b].has_value());
        EXPECT_TRUE (sameBits (read[b]->q, bands[b].q));
        EXPECT_TRUE (sameBits (read[b]->hz, bands[b].hz));
        EXPECT_TRUE (sameBits (read[b]->gain, bands[b].gain));
        EXPECT_EQ (read[b]->bypassed, bands[b].bypassed);
    }
}

TEST (EqFile, ReadsWhateverTheFirstFourChildrenHold)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    using Band = std::optional<EqFile::Band>;

    struct Case
    {
        const char* name;
        const char* xml;
        // One optional band per slot; an empty optional means the reader gives no band there.
        Band expected[MasterEq::numBands];
    };

    // Only the first four children are read, and only those tagged filter give a band, whatever
    // the root's tag. Missing or non-finite numbers read as NaN and a missing bypass reads as
    // false, while junk in g reads as 0 and out-of-range values pass unclamped.
    const Case cases[] = {
        { "two filters", R"(<eq><filter q="1" f="100" g="2" bypass="0"/><filter q="3" f="300" g="0.5" bypass="1"/></eq>)", { EqFile::Band { 1.0f, 100.0f, 2.0f, false }, EqFile::Band { 3.0f, 300.0f, 0.5f, true }, {}, {} } },

        { "six filters, any root tag", R"(<x><filter q="1" f="100" g="1"/><filter q="2" f="200" g="1"/><filter q="3" f="300" g="1"/>)"
                                       R"(<filter q="4" f="400" g="1"/><filter q="5" f="500" g="1"/><filter q="6" f="600" g="1"/></x>)",
          { EqFile::Band { 1.0f, 100.0f, 1.0f, false }, EqFile::Band { 2.0f, 200.0f, 1.0f, false }, EqFile::Band { 3.0f, 300.0f, 1.0f, false }, EqFile::Band { 4.0f, 400.0f, 1.0f, false } } },

        { "another tag gives no band", R"(<eq><filter q="1" f="100" g="1"/><band q="5" f="5000" g="3"/></eq>)", { EqFile::Band { 1.0f, 100.0f, 1.0f, false }, {}, {}, {} } },

        { "non-finite and missing numbers read NaN", R"(<eq><filter q="nan" f="inf" g="-inf" bypass="1"/><filter/><filter f="1e999" g="NaN"/></eq>)", { EqFile::Band { nan, nan, nan, true }, EqFile::Band { nan, nan, nan, false }, EqFile::Band { nan, nan, nan, false }, {} } },

        { "out of range and junk are read as they are", R"(<eq><filter q="-3" f="1e30" g="junk"/></eq>)", { EqFile::Band { -3.0f, 1.0e30f, 0.0f, false }, {}, {}, {} } },

        { "no children", "<eq/>", {} },
    };

    // NaN never equals itself, so two NaNs count as the same here.
    const auto same = [] (float a, float b) { return (std::isnan (a) && std::isnan (b)) || a == b; };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        const auto xml = juce::parseXML (t.xml);
        ASSERT_NE (xml, nullptr);
        const auto read = EqFile::read (xml.get());

        for (int b = 0; b < MasterEq::numBands; ++b)
        {
            SCOPED_TRACE (b);
            const auto& expected = t.expected[b];
            ASSERT_EQ (read[(size_t) b].has_value(), expected.has_value());

            if (! expected.has_value())
                continue;

            EXPECT_PRED2 (same, read[(size_t) b]->q, expected->q);
            EXPECT_PRED2 (same, read[(size_t) b]->hz, expected->hz);
            EXPECT_PRED2 (same, read[(size_t) b]->gain, expected->gain);
            EXPECT_EQ (read[(size_t) b]->bypassed, expected->bypassed);
        }
    }

    // A null element gives four empty bands rather than an error.
    for (const auto& band : EqFile::read (nullptr))
        EXPECT_FALSE (band.has_value());
}

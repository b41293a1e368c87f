/*
 * Tests how CurveFile writes and reads envelope nodes as XML. A written file must read back with
 * every float bit for bit, and each point must keep its index among all the element's children.
 * Missing or non-finite numbers must read as 0, and reading must stop at
 * ThudEnvelope::maximumNodesFromXml points. A null element gives no contents at all.
 */
#include <gtest/gtest.h>

#include "engine/ThudEnvelope.h"
#include "presets/CurveFile.h"

#include <cstring>

TEST (CurveFile, DocumentsRoundTripBitExactly)
{
    // Values such as 0.99999994, 1e-7 and one third have no short decimal form, so they show
    // whether the writer keeps enough digits for an exact round trip; the text check below shows
    // 0.1 written with twenty significant digits.
    const std::vector<EnvelopeNode> written { { 0.0f, 0.1f, 0.0f }, { 0.2f, 0.99999994f, 0.333333343f }, { 0.70710677f, 1.0e-7f, -0.77f }, { 1.0f, 1.0f / 3.0f, 0.0f } };

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("round.curve");
    ASSERT_TRUE (CurveFile::write (written, "env")->writeTo (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains (R"(<point x="0" y="0.10000000149011611938" c="0"/>)")) << text;

    const auto parsed = juce::parseXML (file);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->hasTagName ("env"));

    const auto contents = CurveFile::read (parsed.get());
    ASSERT_TRUE (contents.has_value());
    EXPECT_TRUE (contents->replacesNodes);
    const auto read = contents->getNodes();

    ASSERT_EQ (read.size(), written.size());
    // memcmp compares the raw bytes, so a last-bit difference or a zero of the other sign fails
    // where float equality could pass.
    EXPECT_EQ (std::memcmp (read.data(), written.data(), written.size() * sizeof (EnvelopeNode)), 0);
    file.deleteFile();
}

TEST (CurveFile, ReadsPointsWithTheirPositions)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::vector<CurveFile::Point> expected;
        bool replaces;
    };
    // The cases show replacesNodes following the root's child count rather than its point count:
    // true with two or more children even when none is a point, false with a single point or no
    // children.
    const Case cases[] = {
        { "one point adds", R"(<env><point x="0.5" y="0.25" c="0.1"/></env>)", { { { 0.5f, 0.25f, 0.1f }, 0 } }, false },
        { "other children count for the positions", R"(<anything><foo/><point x="0.8" y="2" c="3"/><bar/><point x="-1" y="0.5"/></anything>)", { { { 0.8f, 2.0f, 3.0f }, 1 }, { { -1.0f, 0.5f, 0.0f }, 3 } }, true },
        { "missing and non-finite numbers read 0", R"(<env><point x="nan" y="1e999" c="-inf"/></env>)", { { { 0.0f, 0.0f, 0.0f }, 0 } }, false },
        { "no points", R"(<env><a/><b/></env>)", {}, true },
        { "no children", R"(<env/>)", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto element = juce::parseXML (c.xml);
        ASSERT_NE (element, nullptr);
        const auto contents = CurveFile::read (element.get());
        ASSERT_TRUE (contents.has_value());
        EXPECT_EQ (contents->replacesNodes, c.replaces);
        ASSERT_EQ (contents->points.size(), c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (contents->points[i].node, c.expected[i].node);
            EXPECT_EQ (contents->points[i].position, c.expected[i].position);
        }
    }

    EXPECT_FALSE (CurveFile::read (nullptr).has_value());
}

TEST (CurveFile, ReadsABoundedNumberOfPoints)
{
    juce::XmlElement element ("env");

    // Ten points past the limit; only the first maximumNodesFromXml are read, and the last one's x
    // equals its index.
    for (int i = 0; i < ThudEnvelope::maximumNodesFromXml + 10; ++i)
        element.createNewChildElement ("point")->setAttribute ("x", i);

    const auto contents = CurveFile::read (&element);
    ASSERT_TRUE (contents.has_value());
    ASSERT_EQ ((int) contents->points.size(), ThudEnvelope::maximumNodesFromXml);
    EXPECT_EQ (contents->points.back().node.x, (float) (ThudEnvelope::maximumNodesFromXml - 1));
}

/*
 * Tests the limited XML parser. It must read ordinary documents as JUCE does, and it must refuse a
 * document that breaks its depth, attribute, entity or size limits. Invalid UTF-8 must come out as
 * well-formed text, and a host chunk's header is checked before the document inside is parsed.
 * Each hostile case runs both as plain text and wrapped by HostileFiles::hostChunk, so both entry
 * points must give the same answer.
 */
#include "files/BoundedXmlReader.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

using thud::test::HostileFiles;

TEST (BoundedXmlReaderTest, ReadsDocumentsAsJuceDoes)
{
    // Covers a declaration, an escaped ampersand, a comment between elements, a character
    // reference for a newline, text content and self-closing tags.
    const auto root = BoundedXmlReader::parse (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Thud2 a=\"1\" b=\"x &amp; y\">"
                                                             "<!-- note --><first/>\n  <second c=\"&#10;\">text</second><third/></Thud2>"));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Thud2");
    EXPECT_EQ (root->getStringAttribute ("b"), "x & y");
    ASSERT_EQ (root->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "first");
    EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("c"), "\n");
    EXPECT_EQ (root->getChildElement (1)->getAllSubText(), "text");
    EXPECT_EQ (root->getChildElement (2)->getTagName(), "third");

    // What JUCE writes reads back the same.
    EXPECT_TRUE (BoundedXmlReader::parse (root->toString())->isEquivalentTo (root.get(), false));
}

TEST (BoundedXmlReaderTest, HostileDocumentsAreRefusedOrReadWithinBounds)
{
    struct Case
    {
        std::string name, text;
        bool accepted;
    };
    std::string manyAttributes = "<e";
    // The loop runs from 0 through the limit inclusive, giving one attribute more than
    // maxAttributesPerElement.
    for (int i = 0; i <= BoundedXmlReader::maxAttributesPerElement; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    manyAttributes += "/>";

    // The depth pair pins the limit exactly: a count of maxDepth - 1 passed to deeplyNested is
    // still read, and maxDepth is refused. Entity declarations are refused outright rather than
    // expanded, and so are unclosed, empty and element-less documents.
    const Case cases[] = {
        { "instruction then text (JUCE loops)", "<Thud2><?x?>s</Thud2>", true },
        { "30 000 nested elements (JUCE overflows)", HostileFiles::deeplyNested ("Thud2", 30000), false },
        { "nesting at the limit", HostileFiles::deeplyNested ("Thud2", BoundedXmlReader::maxDepth - 1), true },
        { "nesting past the limit", HostileFiles::deeplyNested ("Thud2", BoundedXmlReader::maxDepth), false },
        { "entity expansion", "<!DOCTYPE l [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><l>&b;</l>", false },
        { "too many attributes", manyAttributes, false },
        { "unclosed", "<Thud2><a>", false },
        { "empty", "", false },
        { "no element", "<?xml version=\"1.0\"?>", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (BoundedXmlReader::parse (c.text.data(), c.text.size()) != nullptr, c.accepted);
        EXPECT_EQ (BoundedXmlReader::parseHostChunk (HostileFiles::hostChunk (c.text).getData(), HostileFiles::hostChunk (c.text).getSize()) != nullptr,
                   c.accepted);
    }
}

TEST (BoundedXmlReaderTest, TextBecomesWellFormedUtf8)
{
    // clicksFiles holds a byte sequence that is not valid UTF-8 and must come back with the
    // replacement character. ok holds a valid sequence that must pass unchanged.
    const std::string text = "<Thud2 clicksFiles=\"Factory/Ton\xE1l/Blip.aiff;;\" ok=\"Ton\xC3\xA1l\"/>";
    const auto root = BoundedXmlReader::parse (text.data(), text.size());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("clicksFiles"), juce::String (juce::CharPointer_UTF8 ("Factory/Ton\xEF\xBF\xBDl/Blip.aiff;;")));
    EXPECT_EQ (root->getStringAttribute ("ok"), juce::String (juce::CharPointer_UTF8 ("Ton\xC3\xA1l")));
}

TEST (BoundedXmlReaderTest, HostChunksAreCheckedBeforeTheyAreRead)
{
    const auto chunk = HostileFiles::hostChunk ("<Thud2 a=\"1\"/>");
    EXPECT_NE (BoundedXmlReader::parseHostChunk (chunk.getData(), chunk.getSize()), nullptr);

    // A length beyond the data reads what is there; another magic number or too little data nothing.
    auto longer = chunk;
    // An 0xff in this header byte makes the declared length larger than the data actually present.
    longer[4] = (char) 0xff;
    EXPECT_NE (BoundedXmlReader::parseHostChunk (longer.getData(), longer.getSize()), nullptr);
    auto wrongMagic = chunk;
    wrongMagic[0] = 'x';
    EXPECT_EQ (BoundedXmlReader::parseHostChunk (wrongMagic.getData(), wrongMagic.getSize()), nullptr);
    EXPECT_EQ (BoundedXmlReader::parseHostChunk (chunk.getData(), 8), nullptr);

    // Above the size cap nothing is parsed at all.
    std::string huge (BoundedXmlReader::maxDocumentBytes + 1, ' ');
    // The text opens like a real element, so the refusal comes from the size alone and not from
    // bad syntax.
    huge.replace (0, 9, "<Thud2 a=");
    EXPECT_EQ (BoundedXmlReader::parse (huge.data(), huge.size()), nullptr);
}

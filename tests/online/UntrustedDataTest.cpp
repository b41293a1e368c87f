#include <gtest/gtest.h>

#include "online/OnlineTestData.h"
#include "online/UntrustedImage.h"
#include "online/UntrustedJson.h"

using thud::test::OnlineTestData;

// gcc says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined (__SANITIZE_ADDRESS__)
 #define THUD_SANITIZED_BUILD 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define THUD_SANITIZED_BUILD 1
 #endif
#endif

#ifdef THUD_SANITIZED_BUILD
static constexpr bool sanitizedBuild = true;
#else
static constexpr bool sanitizedBuild = false;
#endif

namespace
{
bool accepts (const std::string& text, size_t cap = 1 << 20)
{
    juce::var result;
    return UntrustedJson::parse (text.data(), text.size(), cap, result);
}
}

TEST (UntrustedJson, AcceptsStrictJsonOnly)
{
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        { "[]", true },
        { " {\"a\": [1, -2.5e10, true, false, null, \"x\\u00e9\\n\"]} \r\n", true },
        { "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"]", true },
        { "", false },
        { "null", false },                      // the top must be an object or an array
        { "\"text\"", false },
        { "[] []", false },                     // nothing after the document
        { "[1,]", false },
        { "{'a':1}", false },
        { "[1", false },
        { "[\"\\u0000\"]", false },             // the parser ends strings at NUL
        { "[\"\\ud83c\"]", false },             // lone surrogate
        { "[\"\xff\"]", false },                // not UTF-8
        { "[\"\xc0\xaf\"]", false },            // overlong
        { "[\"a\x01\"]", false },               // control character
        { "[1234567890123456789]", false },     // more digits than a 64-bit integer holds
        { "[123456789012345678]", true },
        { "[1e9999]", false },
        { "[1e999]", true },
        { "[01]", false },
        { "[-]", false },
        { "<html>Not found</html>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (accepts (c.text), c.ok) << c.text;
}

TEST (UntrustedJson, ReadsBackWhatJuceWrites)
{
    // juce::JSON writes characters beyond 16 bits as surrogate pairs and BEL as "\\a".
    const auto text = juce::String ("Kick ") + juce::String::charToString (0x1f3b5) + " \a" + juce::String::charToString (7)
                      + juce::String::charToString (0xe9);
    auto* element = new juce::DynamicObject();
    element->setProperty ("title", text);
    const auto written = juce::JSON::toString (juce::var (juce::Array<juce::var> { juce::var (element) }), true, 20);
    ASSERT_TRUE (written.contains ("\\u"));

    juce::var result;
    ASSERT_TRUE (UntrustedJson::parse (written.toRawUTF8(), written.getNumBytesAsUTF8(), 1 << 20, result));
    EXPECT_EQ (result[0]["title"].toString(), text);

    ASSERT_TRUE (accepts ("[\"\\ud83c\\udfb5\"]"));
    EXPECT_FALSE (accepts ("[\"\\ud83c\\u0041\"]"));
    EXPECT_FALSE (accepts ("[\"\\udfb5\\ud83c\"]"));
}

TEST (UntrustedJson, NestingIsCappedBeforeParsing)
{
    const auto nested = [] (int depth) { return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']'); };

    EXPECT_TRUE (accepts (nested (32)));
    EXPECT_FALSE (accepts (nested (33)));
    EXPECT_FALSE (accepts (std::string (50000, '[')));
    EXPECT_FALSE (accepts (nested (40000)));
}

TEST (UntrustedJson, SizeIsCapped)
{
    const std::string text = "[\"" + std::string (1000, 'a') + "\"]";
    EXPECT_TRUE (accepts (text, text.size()));
    EXPECT_FALSE (accepts (text, text.size() - 1));

    juce::var result;
    ASSERT_TRUE (UntrustedJson::parse (text.data(), text.size(), text.size(), result));
    EXPECT_EQ (result[0].toString().length(), 1000);
}

TEST (UntrustedImage, DecodesSmallPicturesOfEachFormat)
{
    const auto png = OnlineTestData::png (8, 6);
    const auto jpeg = OnlineTestData::jpeg (16, 9);
    const auto gif = OnlineTestData::gif (2, 2, 2, 2);

    EXPECT_EQ (UntrustedImage::decode (png).getBounds(), juce::Rectangle<int> (8, 6));
    EXPECT_EQ (UntrustedImage::decode (jpeg).getBounds(), juce::Rectangle<int> (16, 9));

    int w = 0, h = 0;
    EXPECT_EQ (UntrustedImage::readHeader (jpeg.getData(), jpeg.getSize(), w, h), UntrustedImage::Format::jpeg);
    EXPECT_EQ (w, 16);
    EXPECT_EQ (h, 9);
    EXPECT_EQ (UntrustedImage::readHeader (gif.getData(), gif.getSize(), w, h), UntrustedImage::Format::gif);
    EXPECT_EQ (w, 2);
    EXPECT_EQ (h, 2);

    // JUCE 7.0.5's GIF reader reads two bytes before its buffer on its first
    // code (never used, but the sanitizer build stops there).
    if (! sanitizedBuild)
        EXPECT_EQ (UntrustedImage::decode (gif).getBounds(), juce::Rectangle<int> (2, 2));
}

TEST (UntrustedImage, RefusesBombsAndStrangersBeforeDecoding)
{
    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "68-byte PNG claiming 900000 x 900000", OnlineTestData::pngClaiming (900000, 900000, 0) },
        { "PNG claiming 20000 x 20000", OnlineTestData::pngClaiming (20000, 20000, 200000) },
        { "PNG one pixel too wide", OnlineTestData::pngClaiming (1025, 1, 10) },
        { "GIF whose frame is 60000 x 60000", OnlineTestData::gif (1, 1, 60000, 60000) },
        { "GIF with an empty screen", OnlineTestData::gif (0, 0, 1, 1) },
        { "JPEG of 2000 x 10", OnlineTestData::jpeg (2000, 10) },
        { "no signature", juce::MemoryBlock ("hello world, no picture here", 28) },
        { "empty", juce::MemoryBlock() },
        { "more than 256 KB", juce::MemoryBlock (UntrustedImage::maxBytes + 1, true) },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (UntrustedImage::decode (c.bytes).isNull()) << c.name;

    EXPECT_LT (OnlineTestData::pngClaiming (900000, 900000, 0).getSize(), 70u);
}

TEST (UntrustedImage, Base64CountsAreCheckedBeforeAnythingIsAllocated)
{
    const auto png = OnlineTestData::png (3, 3);
    const auto good = png.toBase64Encoding();

    struct Case { juce::String text; bool ok; };
    const Case cases[] = {
        { good, true },
        { "-1.AAAA", false },                   // juce would try to allocate SIZE_MAX bytes
        { "999999999.AAAA", false },
        { "262145." + juce::String::repeatedString ("A", (262145 * 8 + 5) / 6), false },
        { "0.", false },
        { "4.AAA", false },                     // four bytes need six characters
        { "3.AA!A", false },
        { " 3.AAAA", false },
        { "3AAAA", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes;
        EXPECT_EQ (UntrustedImage::decodeBase64 (c.text, bytes), c.ok) << c.text.substring (0, 20);
    }

    juce::MemoryBlock decoded;
    ASSERT_TRUE (UntrustedImage::decodeBase64 (good, decoded));
    EXPECT_EQ (decoded, png);
}

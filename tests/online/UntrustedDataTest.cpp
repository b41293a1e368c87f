#include <gtest/gtest.h>

#include "online/OnlineTestData.h"
#include "online/UntrustedJson.h"

using thud::test::OnlineTestData;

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
    struct Case
    {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        { "[]", true },
        { " {\"a\": [1, -2.5e10, true, false, null, \"x\\u00e9\\n\"]} \r\n", true },
        { "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"]", true },
        { "", false },
        { "null", false },   // the top must be an object or an array
        { "\"text\"", false },
        { "[] []", false },   // nothing after the document
        { "[1,]", false },
        { "{'a':1}", false },
        { "[1", false },
        { "[\"\\u0000\"]", false },           // the parser ends strings at NUL
        { "[\"\\ud83c\"]", false },           // lone surrogate
        { "[\"\xff\"]", false },              // not UTF-8
        { "[\"\xc0\xaf\"]", false },          // overlong
        { "[\"a\x01\"]", false },             // control character
        { "[1234567890123456789]", false },   // more digits than a 64-bit integer holds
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

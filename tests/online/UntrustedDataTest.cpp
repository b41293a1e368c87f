/*
 * Checks UntrustedJson::parse, which fills a juce::var from a byte buffer only when the text is
 * strict JSON with an object or array at the top and stays within limits on bytes, depth, keys and
 * elements. The helper accepts parses with the two kept key names and a byte cap, and reports only
 * success. The tests feed it malformed, oversized, deeply nested and many-keyed text and expect it
 * to be refused. Other tests check that only named keys survive while dropped parts are still
 * validated, that juce::JSON output reads back unchanged, and that the optional stop callback ends
 * a long read with a void result.
 */
#include <gtest/gtest.h>

#include "online/OnlineTestData.h"
#include "online/UntrustedJson.h"

using thud::test::OnlineTestData;

namespace
{
// Keys other than these two are left out of the result, though a test below shows their values are
// still parsed and checked.
const UntrustedJson::Names names { "a", "title" };

// The Limits are built from the cap alone, so every other bound keeps its default; the nesting
// test shows the default depth bound is 32. The default cap of 1 << 20 bytes is far above the size
// of any fixed case here.
bool accepts (const std::string& text, size_t cap = 1 << 20)
{
    juce::var result;
    return UntrustedJson::parse (text.data(), text.size(), { cap }, names, result);
}
}

TEST (UntrustedJson, AcceptsStrictJsonOnly)
{
    struct Case
    {
        std::string text;
        bool ok;
    };
    // Covers top-level shape, trailing text, trailing commas, single quotes, truncation, an
    // escaped NUL, a lone surrogate, bytes that are not valid or are overlong UTF-8, raw control
    // characters and numbers: an 18-digit integer is accepted while the 19-digit one is refused,
    // as are exponents past a double's range, a leading zero and a bare minus sign.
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
        { "[1e999]", false },   // beyond a double's range
        { "[01]", false },
        { "[-]", false },
        { "<html>Not found</html>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (accepts (c.text), c.ok) << c.text;
}

// Round-trips a title through juce::JSON::toString and back, so the strict parser must accept
// every escape juce writes. The title holds a character beyond 16 bits, two BEL characters and a
// character beyond ASCII.
TEST (UntrustedJson, ReadsBackWhatJuceWrites)
{
    // juce::JSON writes characters beyond 16 bits as surrogate pairs and BEL as "\\a".
    const auto text = juce::String ("Kick ") + juce::String::charToString (0x1f3b5) + " \a" + juce::String::charToString (7)
        + juce::String::charToString (0xe9);
    auto* element = new juce::DynamicObject();
    element->setProperty ("title", text);
    // Written on one line with up to 20 decimal places; the single-element array meets the rule
    // that the top is an object or an array.
    const auto written = juce::JSON::toString (juce::var (juce::Array<juce::var> { juce::var (element) }), true, 20);
    ASSERT_TRUE (written.contains ("\\u"));

    juce::var result;
    ASSERT_TRUE (UntrustedJson::parse (written.toRawUTF8(), written.getNumBytesAsUTF8(), { 1 << 20 }, names, result));
    // The title survives because "title" is a kept name, even inside an array element.
    EXPECT_EQ (result[0]["title"].toString(), text);

    // A high surrogate followed by a low one is accepted; a high one followed by a non-surrogate
    // escape, or the pair in reverse order, is refused.
    ASSERT_TRUE (accepts ("[\"\\ud83c\\udfb5\"]"));
    EXPECT_FALSE (accepts ("[\"\\ud83c\\u0041\"]"));
    EXPECT_FALSE (accepts ("[\"\\udfb5\\ud83c\"]"));
}

// With default limits 32 levels pass and 33 fail. The two very deep inputs, one never closed, must
// also be refused, which the test name says happens before the parse proper begins.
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
    // The text is 1004 bytes: two brackets, two quotes and 1000 letters.
    const std::string text = "[\"" + std::string (1000, 'a') + "\"]";
    // The cap is inclusive: a cap of 1004 accepts the 1004-byte text and a cap of 1003 refuses it.
    EXPECT_TRUE (accepts (text, text.size()));
    EXPECT_FALSE (accepts (text, text.size() - 1));

    juce::var result;
    // At exactly the cap the string arrives whole rather than cut short.
    ASSERT_TRUE (UntrustedJson::parse (text.data(), text.size(), { text.size() }, names, result));
    EXPECT_EQ (result[0].toString().length(), 1000);
}

TEST (UntrustedJson, EveryCountHasABoundAWellFormedFeedNeverReaches)
{
    // Builds an object of distinct keys k0, k1, ... each with the value 0; object (2) gives
    // {"k0":0,"k1":0}.
    const auto object = [] (int keys) {
        std::string text = "{";
        for (int i = 0; i < keys; ++i)
            text += (i > 0 ? ",\"k" : "\"k") + std::to_string (i) + "\":0";
        return text + "}";
    };
    const auto array = [] (int elements) {
        std::string text = "[";
        for (int i = 0; i < elements; ++i)
            text += i > 0 ? ",0" : "0";
        return text + "]";
    };
    const auto nested = [] (int depth) { return std::string ((size_t) depth, '[') + std::string ((size_t) depth, ']'); };
    // Read in order as byte cap, depth, keys and elements, as the cases confirm: depth 8 passes
    // and 9 fails, 100 keys pass and 101 fail, 1000 elements pass and 1001 fail.
    const UntrustedJson::Limits limits { 1 << 22, 8, 100, 1000 };

    struct Case
    {
        const char* name;
        std::string text;
        bool ok;
    };
    // An object wrapper adds one level, so {"x": 8 levels} is depth 9. The "a" key prefixed to 100
    // others makes 101 keys, so a kept key counts like dropped ones. The 1001 empty arrays are
    // 1001 elements of the outer array, so containers count as elements too.
    const Case cases[] = {
        { "keys at the bound", object (100), true },
        { "one key more", object (101), false },
        { "one key more, in an element", "[" + object (101) + "]", false },
        { "one key more, below a dropped key", "{\"x\":" + object (101) + "}", false },
        { "duplicate keys count", "{" + std::string (R"("a":1,)") + object (100).substr (1), false },
        { "elements at the bound", array (1000), true },
        { "one element more", array (1001), false },
        { "one element more, below a dropped key", "{\"x\":" + array (1001) + "}", false },
        { "containers count as elements", "[" + juce::String::repeatedString ("[],", 1000).toStdString() + "[]]", false },
        { "depth at the bound", nested (8), true },
        { "one level more", nested (9), false },
        { "one level more, below a dropped key", "{\"x\":" + nested (8) + "}", false },
    };

    for (const auto& c : cases)
    {
        juce::var result;
        EXPECT_EQ (UntrustedJson::parse (c.text.data(), c.text.size(), limits, names, result), c.ok) << c.name;
    }
}

TEST (UntrustedJson, KeepsOnlyTheNamedKeysAndChecksTheRest)
{
    juce::var result;
    // At the top, "title" and "a" are kept and "campaign" with its nested content is read and
    // dropped; inside the element of "a" only "title" stays, with its number value 3.
    const std::string text = R"({"title":"Kick","campaign":{"deep":[1,{"x":2}]},"a":[{"title":3,"other":4}]})";
    ASSERT_TRUE (UntrustedJson::parse (text.data(), text.size(), { 1 << 20 }, names, result));

    ASSERT_NE (result.getDynamicObject(), nullptr);
    // Exactly two properties, so nothing from "campaign" was stored.
    EXPECT_EQ (result.getDynamicObject()->getProperties().size(), 2);
    EXPECT_EQ (result["title"].toString(), "Kick");
    EXPECT_EQ (result["a"][0]["title"], juce::var (3));
    EXPECT_FALSE (result["a"][0].hasProperty ("other"));

    // What is dropped is still checked.
    for (const std::string bad : { R"({"title":1,"campaign":[1,]})", R"({"campaign":"\ud83c"})", "{\"campaign\":\"\xff\"}" })
        EXPECT_FALSE (UntrustedJson::parse (bad.data(), bad.size(), { 1 << 20 }, names, result)) << bad;
}

TEST (UntrustedJson, TheManyKeysAnswerIsRefusedOrReadInOnePassAndAStopEndsIt)
{
    // The 1 MB answer of one object with about 96 000 short keys.
    const auto manyKeys = OnlineTestData::manyKeysObject (1 << 20);
    juce::var result;

    // With only the byte cap set, the default key bound refuses this object.
    EXPECT_FALSE (UntrustedJson::parse (manyKeys.data(), manyKeys.size(), { manyKeys.size() }, names, result));

    // Allowed that many keys, it is read (none kept), and a stop request ends the read early.
    UntrustedJson::Limits generous { manyKeys.size(), 32, 1 << 20, 1 << 20 };
    EXPECT_TRUE (UntrustedJson::parse (manyKeys.data(), manyKeys.size(), generous, names, result));
    // None of the generated keys is "a" or "title", so the top object ends up empty.
    EXPECT_EQ (result.getDynamicObject()->getProperties().size(), 0);

    int asked = 0;
    // The stop callback is polled during the read; it returns true on its third call, parse then
    // fails, and asked staying at 3 shows polling ends once a stop is asked.
    EXPECT_FALSE (UntrustedJson::parse (manyKeys.data(), manyKeys.size(), generous, names, result, [&asked] { return ++asked == 3; }));
    EXPECT_EQ (asked, 3);
    // result held an object from the previous call, so void here shows a stopped parse clears it
    // instead of leaving stale or partial data.
    EXPECT_TRUE (result.isVoid());
}

#include "files/FileUri.h"

#include <gtest/gtest.h>

TEST (FileUriTest, EveryByteButUnreservedOnesAndSlashesIsPercentEncoded)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };

    const Case cases[] {
        { "/tmp/hit.wav", "file:///tmp/hit.wav" },
        { "/tmp/Deep Glide Mine_C1_1765843200000.wav", "file:///tmp/Deep%20Glide%20Mine_C1_1765843200000.wav" },
        { "/tmp/a-b.c_d~e/F9.wav", "file:///tmp/a-b.c_d~e/F9.wav" },
        { "/tmp/100% #1?.wav", "file:///tmp/100%25%20%231%3F.wav" },
        { "/tmp/a+b&c;d=e,f'g(h)!*@:$[].wav", "file:///tmp/a%2Bb%26c%3Bd%3De%2Cf%27g%28h%29%21%2A%40%3A%24%5B%5D.wav" },
        { "/tmp/line\r\nbreak.wav", "file:///tmp/line%0D%0Abreak.wav" },
        { "/tmp/Caf\xc3\xa9 \xe2\x99\xaf.wav", "file:///tmp/Caf%C3%A9%20%E2%99%AF.wav" },
    };

    for (const auto& c : cases)
    {
        const auto path = juce::String::fromUTF8 (c.path);
        const auto uri = FileUri::fromPath (path);
        EXPECT_EQ (uri, c.expected) << c.path;
        // What a drop target decodes is the path again.
        EXPECT_EQ (juce::URL::removeEscapeChars (uri.substring (7)), path) << c.path;
    }
}

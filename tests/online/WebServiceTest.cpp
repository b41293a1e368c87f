/*
 * Tests WebService's address builders and its link filter. Each address builder trims and
 * lowercases a usable host and returns an empty string for an unusable one, as normaliseHost does.
 * isShowableLink accepts only an https link on the given site host, with no user part, no port
 * other than 443, and none of the quote, shell, whitespace or separator characters listed.
 */
#include <gtest/gtest.h>

#include "online/WebService.h"
#include "ProductIdentity.h"

TEST (WebService, AddressesExistOnlyForAUsableHost)
{
    EXPECT_EQ (WebService::getAnnouncementsAddress ("api.tavorquillon.example"),
               "https://api.tavorquillon.example/products/thud-2/announcements");
    // A host may carry a port and may be an IPv4 address; a bracketed IPv6 host below is refused.
    EXPECT_EQ (WebService::getLatestVersionsAddress ("127.0.0.1:8443"),
               "https://127.0.0.1:8443/products/thud-2/latestversions");
    EXPECT_EQ (WebService::getChangeLogAddress (" Api.Example "), "https://api.example/products/thud-2/changelog");
    // The update page carries the running version as a query parameter.
    EXPECT_EQ (WebService::getUpdatePageAddress ("www.tavorquillon.example", ProductIdentity::versionString),
               "https://www.tavorquillon.example/products/thud-2/update?version=" + juce::String (ProductIdentity::versionString));

    // Blank text, a space, a path, a user part, an empty, zero, out-of-range or non-numeric port,
    // a leading hyphen or dot, an empty label, a scheme and a bracketed IPv6 host all make a host
    // unusable.
    for (auto* host : { "", "  ", "a b", "host/path", "user@host", "host:", "host:0", "host:70000", "host:8x",
                        "-host", ".host", "a..b", "http://host", "[::1]" })
    {
        EXPECT_TRUE (WebService::normaliseHost (host).isEmpty()) << host;
        EXPECT_TRUE (WebService::getAnnouncementsAddress (host).isEmpty()) << host;
        EXPECT_TRUE (WebService::getUpdatePageAddress (host, ProductIdentity::versionString).isEmpty()) << host;
    }
}

TEST (WebService, OnlyPlainHttpsLinksOnTheSiteHostAreShown)
{
    const juce::String site = "www.tavorquillon.example";

    struct Case
    {
        juce::String url;
        bool shown;
    };
    // Scheme and host match regardless of case and the default port may be written out. Another
    // scheme, a scheme-relative or UNC path, a look-alike or user-prefixed host, another port, and
    // paths with shell, quote or backslash characters, whitespace or the two non-ASCII characters
    // at the end are all refused.
    const Case cases[] = {
        { "https://www.tavorquillon.example/x", true },
        { "HTTPS://WWW.tavorquillon.example/news?id=3#top", true },
        { "https://www.tavorquillon.example:443/x", true },
        { "", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "\\\\server\\share", false },
        { "//www.tavorquillon.example/x", false },
        { "http://www.tavorquillon.example/x", false },
        { "https://other.example/x", false },
        { "https://www.tavorquillon.example.other.example/x", false },
        { "https://www.tavorquillon.example@other.example/x", false },
        { "https://user@www.tavorquillon.example/x", false },
        { "https://www.tavorquillon.example:8443/x", false },
        { "https://www.tavorquillon.example/$(touch /tmp/owned)", false },
        { "https://www.tavorquillon.example/`id`", false },
        { "https://www.tavorquillon.example/a\"b", false },
        { "https://www.tavorquillon.example/a'b", false },
        { "https://www.tavorquillon.example/a\\b", false },
        { "https://www.tavorquillon.example/a b", false },
        { "https://www.tavorquillon.example/a\tb", false },
        { "https://www.tavorquillon.example/a\nb", false },
        { juce::String ("https://www.tavorquillon.example/a") + juce::String::charToString (0x85) + "b", false },
        { juce::String ("https://www.tavorquillon.example/a") + juce::String::charToString (0x2028) + "b", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WebService::isShowableLink (c.url, site), c.shown) << c.url;

    // With an empty site host nothing is showable, not even a link accepted above.
    EXPECT_FALSE (WebService::isShowableLink ("https://www.tavorquillon.example/x", ""));
}

#include <gtest/gtest.h>

#include "online/VersionNumber.h"

TEST (VersionNumber, ComparesPartByPartWithoutOverflow)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool older;
    };
    const Case cases[] = {
        { "1.3.4", "1.3.5", true },      // offered
        { "1.3.4", "1.3.4", false },     // equal
        { "1.3.4", "1.3.4b2", false },   // a beta of the running release is not newer
        { "1.3.4b3", "1.3.4", true },
        { "1.3.4b5", "1.3.4", true },   // the release beats its betas
        { "1.3.4b3", "1.3.4b5", true },
        { "1.3.4b5", "1.3.4b5", false },
        { "1.1.9", "1.2.0", true },
        { "1.10.0", "2.0.0", true },       // minor versions never spill into the major
        { "1.3.4b100", "1.3.5", true },    // nor beta numbers into the patch
        { "1.3.4", "214749.0.0", true },   // overflowed a 32-bit score
        { "214749.0.0", "1.3.4", false },
        { "1.3.4", "99999999999999999999999.0.0", true },
        { "1.3.4", "", false },   // "" reads as 0.0.0
        { "", "1.3.4", true },
        { "1.3.4", "1", false },
        { "0.9.9", "1", true },
        { "1.3.4", "x.y.z", false },
        { "1.3.4", " 1.3.5 ", true },
        { "1.3.4", "1.3.4B1", false },   // either case marks a beta
        { "0.0.0", "0.0.1", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isOlderVersion (c.a, c.b), c.older) << c.a << " vs " << c.b;
}

TEST (VersionNumber, ReadsPartsAsTheirLeadingDigits)
{
    const auto v = parseVersionString (" 1.\"2.3\".4 b 7 ");
    EXPECT_EQ (v.major, 1);
    EXPECT_EQ (v.minor, 0);   // a quoted run stays one part, and a quote is no digit
    EXPECT_EQ (v.patch, 4);
    EXPECT_TRUE (v.isBeta);
    EXPECT_EQ (v.betaNumber, 7);

    const auto release = parseVersionString ("1.3.4");
    EXPECT_FALSE (release.isBeta);
    EXPECT_EQ (release.betaNumber, 99);

    EXPECT_EQ (parseVersionString ("-3.x7.+5").major, -3);
    EXPECT_EQ (parseVersionString ("-3.x7.+5").minor, 0);
    EXPECT_EQ (parseVersionString ("-3.x7.+5").patch, 5);
}

TEST (VersionNumber, WellFormedIsWhatAServerMustSend)
{
    for (auto* text : { "1.3.5", " 1.3.5 ", "2", "1.2", "1.3.4b3", "1.3.4B12" })
        EXPECT_TRUE (VersionNumber::isWellFormed (text)) << text;

    for (auto* text : { "", "x.y.z", "1.3.4.1", "1..4", "1.3.4b", "v1.3.4", "1.3.4 beta", "-1.3.4", "1.3.4b-2",
                        "9999999999.0.0" })
        EXPECT_FALSE (VersionNumber::isWellFormed (text)) << text;
}

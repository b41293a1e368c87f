/*
 * Tests UpdateOffer's decision for each versions answer, using a temporary settings file and a
 * clock that returns the fixture's now field. The decision depends on the running and latest
 * versions, the skipped version and the reminder time kept in settings, and on whether a manual
 * check was started; popupClosed writes those settings back. Most tests drive
 * latestVersionsReceived through release, which presents the running build as release 1.3.4 with
 * no beta.
 */
#include <gtest/gtest.h>

#include "online/OnlineSettingsFixture.h"
#include "online/UpdateOffer.h"

using Action = UpdateOffer::Action;

namespace
{
// One hour in milliseconds, the unit of now and of the stored reminder time.
constexpr juce::int64 hour = 3600LL * 1000;

struct UpdateOfferTest : ::testing::Test
{
    juce::TemporaryFile file { ".settings" };
    std::unique_ptr<juce::PropertiesFile> settings = thud::test::makeTestSettings (file.getFile());
    juce::int64 now = 1700000000000LL;
    // Declared after settings, so the settings exist when offer binds to them; the lambda reads
    // now on each call, so tests can move the clock.
    UpdateOffer offer { *settings, [this] { return now; } };

    UpdateOffer::Decision release (const juce::String& latest)
    {
        return offer.latestVersionsReceived ("1.3.4", false, latest, "0.0.0");
    }
};
}

TEST_F (UpdateOfferTest, OffersOnlyANewerVersion)
{
    EXPECT_EQ (release ("1.3.5").action, Action::offer);
    EXPECT_TRUE (offer.isOfferPending());
    // A release build never asks for the beta change log.
    EXPECT_FALSE (release ("1.3.5").wantsBetaChangeLog);
    EXPECT_EQ (offer.getLatestOffered(), "1.3.5");

    // A new offer shares the settings but starts with nothing pending.
    UpdateOffer fresh (*settings, [this] { return now; });
    EXPECT_EQ (fresh.latestVersionsReceived ("1.3.4", false, "1.3.4", "0.0.0").action, Action::nothing);
    EXPECT_EQ (fresh.latestVersionsReceived ("1.3.4", false, "1.3.4b2", "0.0.0").action, Action::nothing);
    EXPECT_FALSE (fresh.isOfferPending());
}

TEST_F (UpdateOfferTest, RemindLaterWaitsMoreThanOneDayAndAClockSetBackExpires)
{
    struct Case
    {
        const char* name;
        juce::int64 remindedAgo;
        Action expected;
    };
    // A reminder blocks the offer while it is at most 24 hours old: exactly 24 hours still blocks,
    // one millisecond more offers. A reminder time in the future counts as expired.
    const Case cases[] = {
        { "23 hours ago", 23 * hour, Action::nothing },
        { "exactly one day ago", 24 * hour, Action::nothing },
        { "one day and a millisecond ago", 24 * hour + 1, Action::offer },
        { "25 hours ago", 25 * hour, Action::offer },
        { "an hour in the future", -hour, Action::offer },
        { "a year in the future", -365 * 24 * hour, Action::offer },
    };

    for (const auto& c : cases)
    {
        // The reminder is stored as a decimal string of milliseconds.
        settings->setValue (UpdateOffer::lastUpdateCheckKey, juce::String (now - c.remindedAgo));
        EXPECT_EQ (release ("1.3.5").action, c.expected) << c.name;
    }

    // An empty, unreadable or out-of-range stored value also counts as no reminder.
    for (auto* stored : { "", "garbage", "99999999999999999999999", "-99999999999999999999999" })
    {
        settings->setValue (UpdateOffer::lastUpdateCheckKey, stored);
        EXPECT_EQ (release ("1.3.5").action, Action::offer) << stored;
    }
}

TEST_F (UpdateOfferTest, PopupAnswersAreRemembered)
{
    release ("1.3.5");
    EXPECT_TRUE (offer.popupClosed (false, true, false));   // remind later: the button stays
    // Remind later stores the current clock value as the reminder time.
    EXPECT_EQ (settings->getValue (UpdateOffer::lastUpdateCheckKey), juce::String (now));
    EXPECT_EQ (release ("1.3.5").action, Action::nothing);

    // 25 hours later the reminder has run out.
    now += 25 * hour;
    EXPECT_EQ (release ("1.3.5").action, Action::offer);
    EXPECT_TRUE (offer.popupClosed (false, false, true));   // skip
    EXPECT_EQ (settings->getValue (UpdateOffer::skipKey), "1.3.5");

    // A skipped version shows the button and the cached change log, never the popup.
    const auto skipped = release ("1.3.5");
    EXPECT_EQ (skipped.action, Action::stillAvailable);
    EXPECT_FALSE (skipped.wantsBetaChangeLog);
    EXPECT_FALSE (offer.isOfferPending());

    // A newer one than the skipped version is offered again.
    EXPECT_EQ (release ("1.3.6").action, Action::offer);

    // The arguments read as update now, remind later and skip; the return value says whether the
    // button stays.
    EXPECT_FALSE (offer.popupClosed (true, false, false));   // update now hides the button
    // Update now leaves the stored skip as it was.
    EXPECT_EQ (settings->getValue (UpdateOffer::skipKey), "1.3.5");
}

// startManualCheck makes the next answer ignore both skip and reminder; when already running the
// latest it reports runningLatest, and only for the first answer after the call.
TEST_F (UpdateOfferTest, ManualCheckForgetsSkipAndReminderAndReportsTheLatest)
{
    settings->setValue (UpdateOffer::skipKey, "1.3.5");
    settings->setValue (UpdateOffer::lastUpdateCheckKey, juce::String (now));

    offer.startManualCheck();
    EXPECT_EQ (release ("1.3.5").action, Action::offer);

    offer.startManualCheck();
    EXPECT_EQ (release ("1.3.4").action, Action::runningLatest);
    EXPECT_EQ (release ("1.3.4").action, Action::nothing);   // said once
}

// A beta build weighs the release against the beta: 1.3.4 is newer than 1.3.4b5, so the release
// wins with no beta change log; when both name 1.3.5b1 the beta is picked and its change log
// wanted.
TEST_F (UpdateOfferTest, ABetaBuildPrefersTheBetaOnlyWhenItIsNotOlder)
{
    const auto newerRelease = offer.latestVersionsReceived ("1.3.4b3", true, "1.3.4", "1.3.4b5");
    EXPECT_EQ (newerRelease.latest, "1.3.4");
    EXPECT_FALSE (newerRelease.wantsBetaChangeLog);
    EXPECT_EQ (newerRelease.action, Action::offer);

    const auto tie = offer.latestVersionsReceived ("1.3.4b3", true, "1.3.5b1", "1.3.5b1");
    EXPECT_EQ (tie.latest, "1.3.5b1");
    EXPECT_TRUE (tie.wantsBetaChangeLog);
}

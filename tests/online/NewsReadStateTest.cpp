/*
 * Checks NewsReadState against a settings file of its own: which announcement ids count as shown
 * and as read, and the exact text stored under its two keys.
 */
#include <gtest/gtest.h>

#include "online/NewsReadState.h"
#include "online/OnlineSettingsFixture.h"

namespace
{
// Builds announcements from objects that carry nothing but an id.
juce::Array<Announcement> announcementsWithIds (std::initializer_list<int> ids)
{
    juce::Array<Announcement> list;

    for (auto id : ids)
    {
        auto* element = new juce::DynamicObject();
        element->setProperty ("id", id);
        list.add (Announcement (juce::var (element)));
    }

    return list;
}
}

TEST (NewsReadState, FirstRunShowsEverythingAsNewUntilThePanelOpens)
{
    juce::TemporaryFile file (".settings");
    auto settings = thud::test::makeTestSettings (file.getFile());
    NewsReadState state (*settings);
    const auto list = announcementsWithIds ({ 12, 15 });

    EXPECT_FALSE (state.isRead (12));
    EXPECT_TRUE (state.hasUnshown (list));

    state.markShown (list);
    // Ids are appended in order, each followed by ';'.
    EXPECT_EQ (settings->getValue (NewsReadState::shownKey), "12;15;");
    EXPECT_FALSE (state.hasUnshown (list));

    state.markShown (announcementsWithIds ({ 15, 20 }));
    // 15 was already listed, so only 20 is appended; an empty list never has anything unshown.
    EXPECT_EQ (settings->getValue (NewsReadState::shownKey), "12;15;20;");
    EXPECT_FALSE (state.hasUnshown ({}));
}

// A repeated markRead changes nothing and negative ids are kept as given. isRead(1) and isRead(2)
// are false although both digits appear inside the stored "12".
TEST (NewsReadState, ReadIdsAreStoredOnceAndMatchWholeTokens)
{
    juce::TemporaryFile file (".settings");
    auto settings = thud::test::makeTestSettings (file.getFile());
    NewsReadState state (*settings);

    state.markRead (12);
    state.markRead (12);
    state.markRead (-1);
    EXPECT_EQ (settings->getValue (NewsReadState::seenKey), "12;-1;");
    EXPECT_TRUE (state.isRead (12));
    EXPECT_FALSE (state.isRead (1));
    EXPECT_FALSE (state.isRead (2));

    // The settings object writes the file (the plug-in's shared settings do it by themselves).
    ASSERT_TRUE (settings->saveIfNeeded());
    auto reread = thud::test::makeTestSettings (file.getFile());
    EXPECT_EQ (reread->getValue (NewsReadState::seenKey), "12;-1;");

    // Without a shown list, the read ids count as shown.
    EXPECT_TRUE (state.wasShown (12));
    EXPECT_TRUE (state.hasUnshown (announcementsWithIds ({ 12, 13 })));
    EXPECT_FALSE (state.hasUnshown (announcementsWithIds ({ 12 })));

    // A shown list holding only empty tokens and 5 ends the fallback to read ids: 12 is read but
    // not listed, so it no longer counts as shown.
    settings->setValue (NewsReadState::shownKey, ";;5;");
    EXPECT_FALSE (state.wasShown (12));
    EXPECT_TRUE (state.wasShown (5));
}

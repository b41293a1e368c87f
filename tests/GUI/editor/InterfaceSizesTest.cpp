#include "GUI/editor/InterfaceSizes.h"

#include <gtest/gtest.h>

// The editor's design area is 1080 x 640 at 100 %. The rooms are what a window leaves
// for the editor: a 1920 x 1200 screen less the Standalone app's title bar and border.
TEST (InterfaceSizes, ShowsTheChosenSizeOrTheLargestThatFits)
{
    const juce::Rectangle<int> fullHd (0, 0, 1918, 1172), large (0, 0, 3198, 1972), tiny (0, 0, 700, 400);
    const struct
    {
        float chosen;
        juce::Rectangle<int> room;
        float shown;
    } cases[] = {
        { 2.0f, fullHd, 1.5f },   // 2160 x 1280 runs off; 1620 x 960 fits
        { 4.0f, fullHd, 1.5f },
        { 1.5f, fullHd, 1.5f },
        { 1.25f, fullHd, 1.25f },
        { 2.0f, large, 2.0f },
        { 4.0f, large, 2.5f },   // 4320 x 2560 and the sizes down to 300 % run off
        { 1.0f, tiny, 0.75f },   // nothing fits: the smallest
        { 0.75f, tiny, 0.75f },
        { 2.0f, { 0, 0, 2160, 1280 }, 2.0f },   // exactly the room
        { 2.0f, { 0, 0, 2160, 1279 }, 1.5f },
        { 4.0f, {}, 4.0f },   // no display known: no limit
    };

    for (const auto& c : cases)
        EXPECT_EQ (InterfaceSizes::fittingScale (c.chosen, c.room), c.shown) << c.chosen << " in " << c.room.toString();
}

TEST (InterfaceSizes, OffersTheSizesThatFit)
{
    juce::StringArray offered;
    for (auto percent : InterfaceSizes::percents)
        if (InterfaceSizes::fits ((float) percent / 100.0f, { 0, 0, 1918, 1172 }))
            offered.add (juce::String (percent));

    EXPECT_EQ (offered.joinIntoString (" "), "75 100 125 150");
}

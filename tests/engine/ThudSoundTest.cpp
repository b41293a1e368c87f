/*
 * Checks the sound's layer rules through its setters and queries: which of the sub and three click
 * layers are audible under mute and solo, how one maximum time sets the layer lengths, and that
 * layers without a sample are not playable. Each case builds a fresh sound on a shared background
 * worker, so no setting carries over between cases.
 */
#include "engine/ThudSound.h"

#include <gtest/gtest.h>

TEST (ThudSoundTest, LayerRuleForMuteAndSolo)
{
    BackgroundWorker worker;
    struct Case
    {
        const char* name;
        bool subMute, subSolo;
        bool clickMute[3], clickSolo[3];
        bool subAudible, clickAudible[3];
    };

    // Any solo silences every unsoloed layer and overrides mute on the soloed one, as in "solo
    // beats mute". With no solo, only muted layers fall silent.
    const Case cases[] = {
        { "nothing set", false, false, { false, false, false }, { false, false, false }, true, { true, true, true } },
        { "click 1 muted", false, false, { true, false, false }, { false, false, false }, true, { false, true, true } },
        { "sub muted", true, false, { false, false, false }, { false, false, false }, false, { true, true, true } },
        { "click 2 soloed", false, false, { false, false, false }, { false, true, false }, false, { false, true, false } },
        { "sub and click 3 soloed", false, true, { false, false, false }, { false, false, true }, true, { false, false, true } },
        { "solo beats mute", false, false, { true, false, false }, { true, false, false }, false, { true, false, false } },
        { "muted sub, click soloed", true, false, { false, false, false }, { false, true, false }, false, { false, true, false } },
        { "everything muted", true, false, { true, true, true }, { false, false, false }, false, { false, false, false } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThudSound sound (worker);
        sound.setSubMute (c.subMute);
        sound.setSubSolo (c.subSolo);

        for (int i = 0; i < 3; ++i)
        {
            sound.setClickMute (i, c.clickMute[i]);
            sound.setClickSolo (i, c.clickSolo[i]);
        }

        EXPECT_EQ (sound.isSubAudible(), c.subAudible);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (sound.isClickAudible (i), c.clickAudible[i]) << "click " << i;
    }
}

TEST (ThudSoundTest, MaxTimeSetsTheSubUnclampedAndTheClicksClamped)
{
    BackgroundWorker worker;
    struct Case
    {
        float maxTime, subLength, clickLength;
    };
    // The sub takes the maximum time as given, while the clicks are clamped: 5000 gives 3000 and
    // 20 gives 50.
    const Case cases[] = { { 800.0f, 800.0f, 800.0f }, { 5000.0f, 5000.0f, 3000.0f }, { 20.0f, 20.0f, 50.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.maxTime);
        ThudSound sound (worker);
        sound.setMaxTime (c.maxTime);

        EXPECT_EQ (sound.getMaxTime(), c.maxTime);
        EXPECT_EQ (sound.getSub().getLengthMs(), c.subLength);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (sound.getClick (i)->getLengthMs(), c.clickLength);
    }
}

TEST (ThudSoundTest, LayersWithoutASampleOrOutOfRangeAreNotPlayable)
{
    BackgroundWorker worker;
    ThudSound sound (worker);

    // Indices -1 and 3 are out of range, and 0 to 2 have no sample loaded yet, so all five are
    // unplayable.
    for (int i = -1; i <= 3; ++i)
        EXPECT_FALSE (sound.isClickPlayable (i)) << i;

    EXPECT_EQ (sound.getClick (3), nullptr);
    EXPECT_FALSE (sound.isClickAudible (3));
}

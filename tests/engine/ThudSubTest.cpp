/*
 * Checks ThudSub on its own: its lookup table against std::sin, the values a fresh object starts
 * with, and what each setter stores. It also counts how many change messages a ChangeCounter
 * attached to the object receives. Each test builds its own ThudSub, so no state passes from one
 * test to another.
 */
#include <gtest/gtest.h>

#include "engine/ThudSub.h"
#include "support/ChangeCounter.h"

#include <cmath>
#include <functional>

using thud::test::ChangeCounter;

TEST (ThudSubTest, SineTableHoldsOnePeriodAndAGuardPoint)
{
    ThudSub sub;
    const auto* table = sub.getSineTable();

    struct Case
    {
        int index;
        float expected;
    };
    // Indices 256, 512 and 768 are a quarter, a half and three quarters of the 1024-point period,
    // so the expected values are the sine's peak, its zero crossing and its trough.
    const Case cases[] = { { 0, 0.0f }, { 256, 1.0f }, { 512, 0.0f }, { 768, -1.0f }, { 1024, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_NEAR (table[c.index], c.expected, 1.0e-6f);
    }

    EXPECT_EQ (table[256], 1.0f);
    // The entry at getTableSize() repeats entry 0, so the point one past the last period sample
    // needs no wrap to read.
    EXPECT_EQ (table[ThudSub::getTableSize()], table[0]);

    // A stride of 37 spreads the checked indices over the whole table, and each one is compared
    // with sin(2πi/1024) worked out in double precision.
    for (int i = 0; i < ThudSub::sineTableSize; i += 37)
        EXPECT_NEAR (table[i], std::sin (2.0 * juce::MathConstants<double>::pi * i / 1024.0), 1.0e-6);
}

TEST (ThudSubTest, DefaultsAreUnitGainCentredHarmonicRatios)
{
    ThudSub sub;

    for (int k = 0; k < ThudSub::numPartials; ++k)
    {
        EXPECT_EQ (sub.getPartialRatio (k), (float) (k + 1));
        EXPECT_EQ (sub.getPartialLevel (k), 0.0f);
    }

    EXPECT_EQ (sub.getGain(), 1.0f);
    EXPECT_EQ (sub.getPan(), 0.5f);
    EXPECT_EQ (sub.getLengthMs(), 3000.0f);
    EXPECT_EQ (sub.getTune(), 0.0f);
    EXPECT_FALSE (sub.getKeytrack());
}

TEST (ThudSubTest, SettersStoreAndTellListenersOfChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (ThudSub&)> set;
        std::function<float (const ThudSub&)> get;
        float expected;
        int messages;
    };

    // Setting a value equal to the current one sends no message: ratio 1 on partial 0 and gain 1
    // match the defaults. Ratio 0.5 on partial 3 is stored as 1, and it still counts as one change
    // because that partial started at 4. Keytrack changes its value but sends nothing.
    const Case cases[] = {
        { "ratio below 1", [] (ThudSub& s) { s.setPartialRatio (3, 0.5f); }, [] (const ThudSub& s) { return s.getPartialRatio (3); }, 1.0f, 1 },
        { "ratio 1 again", [] (ThudSub& s) { s.setPartialRatio (0, 1.0f); }, [] (const ThudSub& s) { return s.getPartialRatio (0); }, 1.0f, 0 },
        { "ratio", [] (ThudSub& s) { s.setPartialRatio (7, 2.5f); }, [] (const ThudSub& s) { return s.getPartialRatio (7); }, 2.5f, 1 },
        { "level", [] (ThudSub& s) { s.setPartialLevel (2, 0.3f); }, [] (const ThudSub& s) { return s.getPartialLevel (2); }, 0.3f, 1 },
        { "inverted gain", [] (ThudSub& s) { s.setGain (-1.0f); }, [] (const ThudSub& s) { return s.getGain(); }, -1.0f, 1 },
        { "gain unchanged", [] (ThudSub& s) { s.setGain (1.0f); }, [] (const ThudSub& s) { return s.getGain(); }, 1.0f, 0 },
        { "pan", [] (ThudSub& s) { s.setPan (0.0f); }, [] (const ThudSub& s) { return s.getPan(); }, 0.0f, 1 },
        { "length not clamped", [] (ThudSub& s) { s.setLengthMs (10.0f); }, [] (const ThudSub& s) { return s.getLengthMs(); }, 10.0f, 1 },
        { "tune", [] (ThudSub& s) { s.setTune (-12.0f); }, [] (const ThudSub& s) { return s.getTune(); }, -12.0f, 1 },
        { "keytrack is silent", [] (ThudSub& s) { s.setKeytrack (true); }, [] (const ThudSub& s) { return s.getKeytrack() ? 1.0f : 0.0f; }, 1.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh ThudSub and counter for each case, so a case's message count reflects only its
        // own setter.
        ThudSub sub;
        ChangeCounter changes (sub);

        c.set (sub);

        EXPECT_EQ (c.get (sub), c.expected);
        EXPECT_EQ (changes.delivered(), c.messages);
    }
}

/*
 * Checks computeCurveControlPoint, which takes the two ends of a segment, a curve amount and a
 * scale and returns a control point between them. Each test loops over a table of inputs and uses
 * SCOPED_TRACE to name the inputs of any failing case. The tests cover a zero curve, full curves,
 * the bounds the point must keep and chords whose width or height is in the denormal range.
 */
#include <gtest/gtest.h>

#include "engine/CurveControlPoint.h"

TEST (CurveControlPointTest, AStraightCurveGivesTheChordMidpoint)
{
    struct Case
    {
        juce::Point<float> p0, p2;
        float scale;
    };
    // With a curve of 0 the scale makes no difference. Every case, at scale 1 or 2.126183, expects
    // the plain midpoint, so (0, 0.5) and (1, 1) give (0.5, 0.75).
    const Case cases[] = { { { 0.0f, 0.5f }, { 1.0f, 1.0f }, 1.0f },
                           { { 0.0f, 0.5f }, { 1.0f, 1.0f }, 2.126183f },
                           { { 0.2f, 0.9f }, { 0.4f, 0.1f }, 2.126183f },
                           { { 0.3f, 0.3f }, { 0.8f, 0.3f }, 1.0f },
                           { { 0.6f, 0.0f }, { 0.6f, 1.0f }, 2.126183f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p0.toString() + " " + c.p2.toString() + " " + juce::String (c.scale));
        const auto control = computeCurveControlPoint (c.p0, c.p2, 0.0f, c.scale);

        EXPECT_NEAR (control.x, (c.p0.x + c.p2.x) / 2.0f, 1.0e-6f);
        EXPECT_NEAR (control.y, (c.p0.y + c.p2.y) / 2.0f, 1.0e-6f);
    }
}

TEST (CurveControlPointTest, FullCurvesPullTowardsTheCorners)
{
    struct Case
    {
        juce::Point<float> p0, p2;
        float curve;
        juce::Point<float> expected;
    };
    // At scale 1 a curve of +1 pulls the point to the corner of the chord's bounding box with the
    // lower y, and -1 to the corner with the higher y. Rising (0,0)→(1,1) gives (1,0) and (0,1);
    // falling (0,1)→(1,0) gives (0,0) and (1,1).
    const Case cases[] = { { { 0.0f, 0.0f }, { 1.0f, 1.0f }, 1.0f, { 1.0f, 0.0f } },
                           { { 0.0f, 0.0f }, { 1.0f, 1.0f }, -1.0f, { 0.0f, 1.0f } },
                           { { 0.0f, 1.0f }, { 1.0f, 0.0f }, 1.0f, { 0.0f, 0.0f } },
                           { { 0.0f, 1.0f }, { 1.0f, 0.0f }, -1.0f, { 1.0f, 1.0f } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p0.toString() + " " + c.p2.toString() + " " + juce::String (c.curve));
        const auto control = computeCurveControlPoint (c.p0, c.p2, c.curve, 1.0f);

        EXPECT_NEAR (control.x, c.expected.x, 1.0e-5f);
        EXPECT_NEAR (control.y, c.expected.y, 1.0e-5f);
    }
}

TEST (CurveControlPointTest, TheControlPointStaysOverTheSegmentAndInTheUnitSquare)
{
    // Sweeps the curve from -1 to 1 in steps of 0.125, which is 17 values, on a steep, nearly
    // vertical chord. Only x within the chord's span (p0.x < p2.x here) and y within 0..1 are
    // checked, not an exact position.
    for (float curve = -1.0f; curve <= 1.0f; curve += 0.125f)
    {
        for (float scale : { 1.0f, 2.126183f })
        {
            const juce::Point<float> p0 { 0.1f, 0.95f }, p2 { 0.15f, 0.05f };
            const auto control = computeCurveControlPoint (p0, p2, curve, scale);

            SCOPED_TRACE (juce::String (curve) + " " + juce::String (scale));
            EXPECT_GE (control.x, p0.x);
            EXPECT_LE (control.x, p2.x);
            EXPECT_GE (control.y, 0.0f);
            EXPECT_LE (control.y, 1.0f);
        }
    }

    // A zero-length chord stays where it is.
    const auto point = computeCurveControlPoint ({ 0.4f, 0.4f }, { 0.4f, 0.4f }, 0.7f, 2.126183f);
    // Exact equality: a chord of zero length must return its point unchanged, whatever the curve
    // and scale.
    EXPECT_EQ (point, juce::Point<float> (0.4f, 0.4f));
}

TEST (CurveControlPointTest, ChordsTooSmallForTheAngleArithmeticGiveAPointOnTheSegment)
{
    // Widths and heights down in the denormal range, as a converted or hostile preset may hold.
    const struct
    {
        juce::Point<float> p0, p2;
        float curve;
    } cases[] {
        { { 0.0f, 0.5f }, { 1.0e-40f, 0.2f }, 0.5f },
        { { 0.0f, 0.5f }, { 1.0e-40f, 0.5f }, -1.0f },
        { { 0.3f, 0.5f }, { 0.3f, 0.5f + 1.0e-40f }, 1.0f },
        { { 4.0e-34f, 4.0e-34f }, { 4.1e-34f, 1.0f }, 3.8e-36f },
        { { 0.0f, 1.0f }, { 1.0e-44f, 1.0e-44f }, 0.9f },
    };

    for (const auto& c : cases)
    {
        for (float scale : { 1.0f, 2.126183f })
        {
            SCOPED_TRACE (c.p0.toString() + " " + c.p2.toString() + " " + juce::String (c.curve) + " " + juce::String (scale));
            const auto control = computeCurveControlPoint (c.p0, c.p2, c.curve, scale);
            // ASSERT rather than EXPECT, so a NaN or infinite result ends the test here instead of
            // also failing every bound check below.
            ASSERT_TRUE (std::isfinite (control.x) && std::isfinite (control.y));
            EXPECT_GE (control.x, c.p0.x);
            EXPECT_LE (control.x, c.p2.x);
            EXPECT_GE (control.y, 0.0f);
            EXPECT_LE (control.y, 1.0f);
        }
    }
}

/*
 * Checks that BezierCurve::evaluate samples the quadratic curve through three points at 3200
 * evenly spaced parameters with both ends exact, and that the three basis weights sum to one for
 * any t.
 */
#include <gtest/gtest.h>

#include "engine/BezierCurve.h"

TEST (BezierCurveTest, SamplesFromTheStartToExactlyTheEnd)
{
    BezierCurve curve;
    const BezierCurve::Point p0 { 0.1, 0.9 }, p1 { 0.7, 0.8 }, p2 { 0.75, 0.05 };
    const auto& points = curve.evaluate (p0, p1, p2);

    ASSERT_EQ ((int) points.size(), 3200);
    EXPECT_EQ (points.front(), p0);
    EXPECT_EQ (points.back(), p2);

    for (int i : { 1, 800, 1600, 3198 })
    {
        SCOPED_TRACE (i);
        // The 3200 samples span t from 0 to 1 in 3199 steps, so sample 1600 sits at t = 1600/3199,
        // just past 0.5.
        const auto t = i / 3199.0;
        const auto expected = p0 * ((1 - t) * (1 - t)) + p1 * (2 * t * (1 - t)) + p2 * (t * t);

        EXPECT_NEAR (points[(size_t) i].x, expected.x, 1.0e-12);
        EXPECT_NEAR (points[(size_t) i].y, expected.y, 1.0e-12);
    }
}

TEST (BezierCurveTest, TheBasisSumsToOne)
{
    BezierCurve curve;

    for (double t : { 0.0, 0.25, 0.5, 0.9, 1.0 })
    {
        SCOPED_TRACE (t);
        EXPECT_NEAR (curve.bernstein (0, t) + curve.bernstein (1, t) + curve.bernstein (2, t), 1.0, 1.0e-15);
    }

    EXPECT_EQ (curve.bernstein (0, 0.0), 1.0);
    EXPECT_EQ (curve.bernstein (2, 1.0), 1.0);
    EXPECT_EQ (curve.bernstein (1, 0.5), 0.5);
}

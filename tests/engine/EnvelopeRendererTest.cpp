/*
 * Tests how the envelope renderer draws a list of curve points into its raw table of tableSize
 * values and warps the result into a caller's table. In these tests the first two values of each
 * point act as position from 0 to 1 and level. The checks cover a straight line, a segment
 * spanning only two table points, and table points past the last node keeping what an earlier draw
 * left there.
 */
#include <gtest/gtest.h>

#include "engine/EnvelopeRenderer.h"

#include <cmath>

namespace
{
constexpr int N = EnvelopeRenderer::tableSize;
}

TEST (EnvelopeRendererTest, AStraightEnvelopeIsALineOnTheRawTable)
{
    EnvelopeRenderer renderer;
    renderer.drawSegments ({ { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.0f, 0.0f } }, 2.126183f);
    const auto& raw = renderer.getRawTable();

    // A step of 4799 samples the table sparsely. Each sampled value must lie on the line from 0.5
    // at index 0 to 0 at index N-1, to within 1e-5.
    for (int k = 0; k < N; k += 4799)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (raw[(size_t) k], 0.5 * (1.0 - k / (double) (N - 1)), 1.0e-5);
    }

    EXPECT_EQ (raw[0], 0.5f);
    EXPECT_EQ (raw[N - 1], 0.0f);
}

TEST (EnvelopeRendererTest, ASegmentOverTwoTablePointsStaysFinite)
{
    // Successive curve points land on neighbouring table points, where the
    // interpolation has no inner step.
    EnvelopeRenderer renderer;
    // The second point sits exactly one table step from the first, so the segment between them
    // covers only table points 0 and 1.
    renderer.drawSegments ({ { 0.0f, 0.0f, 0.0f }, { 1.0f / (N - 1), 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } }, 1.0f);
    const auto& raw = renderer.getRawTable();

    EXPECT_GT (raw[0], 0.0f);
    EXPECT_LT (raw[0], 1.0f);
    EXPECT_NEAR (raw[1], 1.0f, 1.0e-3f);
    EXPECT_EQ (raw[2], 1.0f);

    std::vector<float> table ((size_t) N);
    renderer.warpInto (table.data());

    for (auto value : table)
        ASSERT_TRUE (std::isfinite (value));

    EXPECT_EQ (table[0], raw[0]);
    EXPECT_EQ (table[N - 1], 1.0f);
}

TEST (EnvelopeRendererTest, PointsAfterTheLastNodeKeepEarlierValues)
{
    EnvelopeRenderer renderer;
    renderer.drawSegments ({ { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f } }, 1.0f);
    // This envelope ends at position 0.5, so the last table point is never written and keeps its
    // initial 0.
    EXPECT_EQ (renderer.getRawTable()[N - 1], 0.0f);

    renderer.drawSegments ({ { 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f } }, 1.0f);
    // After a draw fills the table with 1, redrawing the half-length envelope leaves the last
    // point at 1, while index N/4 takes the new 0.5.
    renderer.drawSegments ({ { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f } }, 1.0f);
    EXPECT_EQ (renderer.getRawTable()[N - 1], 1.0f);
    EXPECT_EQ (renderer.getRawTable()[N / 4], 0.5f);
}

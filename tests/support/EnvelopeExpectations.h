#pragma once

#include <gtest/gtest.h>

#include "engine/ThudEnvelope.h"

#include <vector>

namespace thud::test
{
/** Expects the envelope's nodes to be the given ones, each coordinate to float precision. */
inline void expectNodes (const ThudEnvelope& envelope, const std::vector<EnvelopeNode>& expected)
{
    const auto actual = envelope.getNodes();
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (actual[i].x, expected[i].x);
        EXPECT_FLOAT_EQ (actual[i].y, expected[i].y);
        EXPECT_FLOAT_EQ (actual[i].curve, expected[i].curve);
    }
}
}

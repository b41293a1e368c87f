/*
 * Checks FastMath's atan, tanh and exp2 against the double-precision std functions over wide
 * sweeps, with a relative error bound of 3e-7. It also pins their values at and beyond the ends of
 * those sweeps.
 */
#include "engine/FastMath.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
/** The largest error of approximation against reference over a sweep, relative to
    max (|reference|, floor). */
template <typename Approximation, typename Reference>
double worstError (Approximation approximation, Reference reference, double from, double to, double floor)
{
    // Sweeps 200001 evenly spaced points from from to to, both ends included. Each point is
    // rounded to float before either function sees it, so both get the same input. floor keeps the
    // division finite where the reference is near 0.
    double worst = 0.0;

    for (int i = 0; i <= 200000; ++i)
    {
        const auto x = (float) (from + (to - from) * i / 200000.0);
        const auto expected = reference ((double) x);
        worst = std::max (worst, std::abs ((double) approximation (x) - expected) / std::max (std::abs (expected), floor));
    }

    return worst;
}

TEST (FastMath, StaysWithinAFewUnitsOfTheLastPlace)
{
    struct Case
    {
        const char* name;
        float (*approximation) (float);
        double (*reference) (double);
        double from, to, floor, limit;
    };
    const Case cases[] {
        { "atan", FastMath::atan, [] (double x) { return std::atan (x); }, -1000.0, 1000.0, 1.0e-30, 3.0e-7 },
        { "tanh", FastMath::tanh, [] (double x) { return std::tanh (x); }, -20.0, 20.0, 1.0e-30, 3.0e-7 },
        { "exp2", FastMath::exp2, [] (double x) { return std::exp2 (x); }, -125.0, 127.0, 1.0e-30, 3.0e-7 },
    };

    for (const auto& c : cases)
        EXPECT_LT (worstError (c.approximation, c.reference, c.from, c.to, c.floor), c.limit) << c.name;

    // These inputs lie beyond the swept ranges. exp2 underflows to exactly 0 at -200 and stays
    // finite at 1000, tanh saturates to exactly 1 at 50, and atan of minus infinity is the float
    // nearest -pi/2.
    EXPECT_EQ (FastMath::exp2 (-200.0f), 0.0f);
    EXPECT_TRUE (std::isfinite (FastMath::exp2 (1000.0f)));
    EXPECT_EQ (FastMath::tanh (50.0f), 1.0f);
    EXPECT_EQ (FastMath::atan (-std::numeric_limits<float>::infinity()), -1.5707964f);
}
}

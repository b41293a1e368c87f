#include "engine/DistortionDiodeClipper.h"
#include "engine/DistortionReference.h"
#include "engine/DistortionTestSupport.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <complex>

namespace
{
using namespace thud::test;

TEST (DistortionDiodeClipper, TablesHoldTheDiodeSolutionOnItsGrid)
{
    const DistortionDiodeClipper clipper;
    const auto& x = clipper.getGrid();
    const auto& v = clipper.getVoltages();
    const auto& s = clipper.getSlopes();

    EXPECT_EQ (x[0], -122.18466f);
    EXPECT_EQ (x[1000], 0.0f);
    EXPECT_EQ (x[2000], 122.18466f);

    for (size_t i = 0; i <= 2000; ++i)
    {
        ASSERT_EQ (x[2000 - i], -x[i]) << i;
        ASSERT_EQ (v[2000 - i], -v[i]) << i;
    }

    struct Sample
    {
        size_t index;
        float voltage;
    };
    for (const auto& sample : { Sample { 0, 0.8063380f }, Sample { 990, 0.5695898f }, Sample { 999, 0.1221513f },
                                Sample { 1000, 0.0f }, Sample { 2000, -0.8063380f } })
        EXPECT_NEAR (v[sample.index], sample.voltage, 1.0e-7f) << "V[" << sample.index << "]";

    EXPECT_NEAR (s[1], -0.00037345f, 1.0e-8f);
    EXPECT_NEAR (s[990], -0.0655094f, 1.0e-7f);
    EXPECT_NEAR (s[1000], -0.9997272f, 1.0e-7f);
    EXPECT_EQ (s[0], 0.0f);
    EXPECT_EQ (s[2000], 0.0f);
}

TEST (DistortionDiodeClipper, DiodeStageFollowsTheDiodeCurve)
{
    const DistortionDiodeClipper clipper;
    const auto& x = clipper.getGrid();
    const auto& v = clipper.getVoltages();

    // on a grid point the table's own value; beyond the table its end values
    for (size_t i : { 0u, 1u, 500u, 990u, 999u, 1000u, 1001u, 1500u, 2000u })
        EXPECT_NEAR (clipper.diodeOutput (x[i]), v[i], 2.0e-7f) << "X[" << i << "]";

    EXPECT_EQ (clipper.diodeOutput (-500.0f), v[0]);
    EXPECT_EQ (clipper.diodeOutput (123.0f), v[2000]);

    // between grid points the cubic stays within 1.5 mV of the exact solution (it is
    // least exact at the knee around 0.42 V) and never jumps
    auto previous = clipper.diodeOutput (-10.0f);

    for (auto p = -10.0f; p < 10.0f; p += 0.001f)
    {
        const auto d = clipper.diodeOutput (p);
        ASSERT_NEAR (d, -reference::solveDiode (p), 1.5e-3) << "p = " << p;
        ASSERT_NEAR (d, previous, 1.2e-3) << "p = " << p;
        previous = d;
    }
}

// With small signals the diodes hardly conduct and the stage is the RC low-pass of 2.2 kΩ
// and 40 nF (Shape 1), 1808.6 Hz; the backward-differentiation step at 44100 Hz places its
// −3 dB point a little lower, where the circuit's discrete transfer function puts it.
TEST (DistortionDiodeClipper, SmallSignalsFallThreeDecibelsNear1810Hz)
{
    const auto alpha = 2.0 / 44100.0 / (3.0 * 2200.0 * 4.0e-8);
    const auto diodeConductance = 4.515944e-6 / 0.0453;

    auto circuitGain = [&] (double f) {
        const auto z = std::polar (1.0, -2.0 * M_PI * f / 44100.0);   // z^-1
        return std::abs (alpha / (1.0 + alpha) / (1.0 + diodeConductance - 4.0 / 3.0 / (1.0 + alpha) * z + 1.0 / 3.0 / (1.0 + alpha) * z * z));
    };

    // measured at multiples of 10 Hz, each over 4410 samples after half a second
    auto measuredGain = [] (double f) {
        auto wrapper = makeWrapper (DistortionWrapper::diodeClipper, 1.0f, 0.5f, 1.0f);
        const auto output = processStereo (*wrapper, makeSine (f, 1.0e-3, 22050 + 4410, 44100.0));
        return amplitudeAt (output.data() + 22050, 4410, f, 44100.0) / 1.0e-3;
    };

    auto cornerOf = [] (auto gainAt) {
        int low = 100, high = 300;   // in tens of Hz

        while (high - low > 1)
        {
            const auto mid = (low + high) / 2;
            (decibels (gainAt (mid * 10.0)) > -3.0103 ? low : high) = mid;
        }

        return low * 10.0;
    };

    const auto measured = cornerOf (measuredGain);
    EXPECT_NEAR (measured, cornerOf (circuitGain), 10.0);
    EXPECT_NEAR (measured, 1810.0, 0.05 * 1810.0);
}

TEST (DistortionDiodeClipper, ConstantInputDecaysAndSilenceStaysSilent)
{
    auto wrapper = makeWrapper (DistortionWrapper::diodeClipper, 1.0f, 0.5f, 1.0f);
    const auto output = processStereo (*wrapper, std::vector<float> (44100, 0.3f));
    EXPECT_GT (output.front(), 0.01f);
    EXPECT_LT (std::abs (output.back()), 1.0e-5f);

    auto fresh = makeWrapper (DistortionWrapper::diodeClipper, 100.0f, 0.5f, 1.0f);
    EXPECT_EQ (processStereo (*fresh, std::vector<float> (1024)), std::vector<float> (1024));
}
}

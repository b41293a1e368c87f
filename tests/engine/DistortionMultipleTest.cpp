/*
 * Tests DistortionMultiple's waveshaping at three levels. It checks the static shape function on
 * chosen inputs for each curve and the choice of curve by the last setParameters argument. It also
 * runs the tanh curve at drive 100 through the wrapper. getCurve is read only after a processMono
 * call, so the new parameters have been applied by the time a block is processed.
 */
#include "engine/DistortionMultiple.h"
#include "engine/DistortionTestSupport.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
using namespace thud::test;

TEST (DistortionMultiple, CurvesShapeTheDrivenValue)
{
    struct Case
    {
        int curve;
        float z, expected;
    };
    // Paired entries pin down each curve's limits. Square passes 0.3 but stops at -1 for -4, and
    // rectifier gives the magnitude capped at 1. Root is capped at 2, and foldover leaves 0.7
    // alone but folds 1.5 to 0.5 and -3 to 1.
    const Case cases[] {
        { DistortionMultiple::tanhCurve, 0.5f, 0.46211716f },
        { DistortionMultiple::atanCurve, 1.0f, 0.5f },
        { DistortionMultiple::sineCurve, 1.0f, 0.84147098f },
        { DistortionMultiple::squareCurve, 0.3f, 0.3f },
        { DistortionMultiple::squareCurve, -4.0f, -1.0f },
        { DistortionMultiple::rectifierCurve, -0.5f, 0.5f },
        { DistortionMultiple::rectifierCurve, -3.0f, 1.0f },
        { DistortionMultiple::rootCurve, 0.25f, 0.26085938f },   // 0.99375 × 0.2625
        { DistortionMultiple::rootCurve, -0.25f, -0.26085938f },
        { DistortionMultiple::rootCurve, 4.0f, 2.0f },   // 3.875625, limited
        { DistortionMultiple::foldoverCurve, 1.5f, 0.5f },
        { DistortionMultiple::foldoverCurve, -3.0f, 1.0f },
        { DistortionMultiple::foldoverCurve, 0.7f, 0.7f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (DistortionMultiple::shape (c.curve, c.z), c.expected, 1.0e-6f) << "curve " << c.curve << " at " << c.z;
}

TEST (DistortionMultiple, WaveshaperParameterPicksTheCurve)
{
    DistortionMultiple model;
    float silence[16] {};

    // With seven curves, positions 0, 0.5 and 1 pick the first, middle and last curve, indices 0,
    // 3 and 6.
    for (auto [position, curve] : { std::pair { 0.0f, 0 }, std::pair { 0.5f, 3 }, std::pair { 1.0f, 6 } })
    {
        model.setParameters (1.0f, 0.0f, 0.0f, 0.0f, 0.5f, position);
        model.processMono (silence, 16);
        EXPECT_EQ (model.getCurve(), curve) << "at " << position;
    }
}

// "tanh" at drive 100 turns a sine of 0.1 into a near-square wave just under 1
TEST (DistortionMultiple, TanhAtFullDriveSquaresASine)
{
    auto wrapper = makeWrapper (DistortionWrapper::waveshaper, 100.0f, 0.5f, 1.0f);
    const auto output = processStereo (*wrapper, makeSine (100.0, 0.1, 44100, 44100.0));
    // Skips the first half second, 22050 samples, so that the filters have settled before peak and
    // level are measured.
    const std::vector<float> settled (output.begin() + 22050, output.end());

    const auto peak = std::abs (*std::max_element (settled.begin(), settled.end(),
                                                   [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    // The sine reaches 10 after the drive of 100, so tanh stays beyond ±0.9 except near the zero
    // crossings. More than 80% of the settled samples must therefore lie there.
    const auto nearRails = std::count_if (settled.begin(), settled.end(), [] (float y) { return std::abs (y) > 0.9f; });

    EXPECT_GT (peak, 0.99f);
    EXPECT_LE (peak, 1.0f);
    EXPECT_GT ((double) nearRails / (double) settled.size(), 0.8);
}
}

#include "engine/DistortionDiodeClipper.h"
#include "engine/DistortionMultiple.h"
#include "engine/DistortionTapeV1.h"
#include "engine/DistortionTubeDrive.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace
{
using namespace thud::test;

constexpr double modelRate = 44100.0;

const std::function<std::unique_ptr<Distortion>()> modelFactories[] {
    [] { return std::make_unique<DistortionDiodeClipper>(); },
    [] { return std::make_unique<DistortionTubeDrive>(); },
    [] { return std::make_unique<DistortionMultiple>(); },
    [] { return std::make_unique<DistortionTapeV1>(); },
};

void processStereoInBlocks (Distortion& model, std::vector<float>& left, std::vector<float>& right, int blockSize = 256)
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
        model.processStereo (left.data() + start, right.data() + start,
                             (int) std::min ((size_t) blockSize, left.size() - start));
}

TEST (Distortion, NearestChoiceSendsHalvesToTheEvenNeighbour)
{
    struct Case
    {
        int numChoices;
        float position;
        int expected;
    };
    const Case cases[] { { 3, 0.5f, 1 }, { 3, 0.4f, 1 }, { 3, 0.25f, 0 }, { 3, 0.75f, 2 }, { 3, 1.0f, 2 }, { 7, 0.0f, 0 }, { 7, 0.5f, 3 }, { 7, 1.0f, 6 }, { 0, 0.7f, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (Distortion::nearestChoice (c.numChoices, c.position), c.expected)
            << c.numChoices << " choices at " << c.position;

    DistortionTubeDrive tube;
    tube.setParameters (1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.4f);
    EXPECT_EQ (tube.getChoiceIndex(), 1);

    DistortionDiodeClipper clipper;   // no choice list
    clipper.setParameters (1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
    EXPECT_EQ (clipper.getChoiceIndex(), 0);
}

TEST (Distortion, TextsShowTheControlsInTheirUnits)
{
    DistortionDiodeClipper clipper;
    clipper.setParameters (10.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.123f);
    EXPECT_EQ (clipper.getParameterText (0), "20000.0 Hz");
    EXPECT_EQ (clipper.getParameterText (1), "50.0 %");
    EXPECT_EQ (clipper.getParameterText (7), "12.3 %");
    EXPECT_EQ (clipper.getDriveText(), "20.0 dB");
    EXPECT_EQ (clipper.getToneText(), "15000.000 Hz");

    DistortionTubeDrive tube;
    EXPECT_EQ (tube.getParameterText (0), "20.0Hz");
    EXPECT_EQ (tube.getDriveText(), "0.0 dB");
    EXPECT_EQ (tube.getToneText(), "10.000 Hz");
    EXPECT_EQ (tube.getChoiceNames(), juce::StringArray ({ "12AU7", "12AT7", "12AX7" }));

    DistortionTapeV1 tape;   // "LP" defaults to 0.5: 0.125 × 19980 + 20
    EXPECT_EQ (tape.getParameterText (0), "2517.50 Hz");
    EXPECT_EQ (tape.getParameterName (2), "Emph.");
    EXPECT_EQ (DistortionMultiple().getParameterText (0), "20.0 Hz");
}

TEST (Distortion, MonoCallRunsTheLeftPath)
{
    const auto input = makeSine (100.0, 0.7, 2048, modelRate);

    for (const auto& factory : modelFactories)
    {
        auto mono = factory(), stereo = factory();

        for (auto* model : { mono.get(), stereo.get() })
            model->setParameters (30.0f, 0.2f, 0.3f, 0.1f, 0.0f, 1.0f);   // no tape hiss

        auto monoData = input, left = input, right = input;

        for (size_t start = 0; start < input.size(); start += 256)
            mono->processMono (monoData.data() + start, 256);

        processStereoInBlocks (*stereo, left, right);
        EXPECT_EQ (monoData, left) << mono->getName();
    }
}

// A feedback comb with its tone at 0 reads the output of 2205 samples ago (10 Hz at
// 44100 Hz; in 32-bit floats the smoothed delay settles a hundredth of a sample short).
// The waveshaper's "square" curve is linear for small values, so an impulse comes back
// scaled by −2 × feedback and by the first tap of the tone low-pass. The impulse is placed
// so that the echo is read while the write index has wrapped and is below the delay.
TEST (Distortion, FeedbackCombEchoesEachChannelThroughItsOwnRing)
{
    DistortionMultiple model;
    model.setParameters (1.0f, 0.1f, 0.0f, 0.0f, 0.5f, 0.5f);

    std::vector<float> silence ((size_t) (2 * Distortion::ringSize - 1000)), silenceRight (silence.size());
    processStereoInBlocks (model, silence, silenceRight);

    std::vector<float> left (4096), right (4096);
    left[0] = 0.01f;
    processStereoInBlocks (model, left, right);

    const auto K = std::tan (M_PI * 20000.0 / modelRate);
    const auto toneFirstTap = K / (K + 1.0);

    EXPECT_NEAR (left[2205] / left[0], -0.2 * toneFirstTap, 0.02 * 0.2 * toneFirstTap);
    EXPECT_LT (std::abs (left[2204]), 0.01f * std::abs (left[0]));
    EXPECT_EQ (right, std::vector<float> (4096));
}

// The models are designed for 44100 Hz whatever the host's rate: the shared tone control
// and input high-pass put their corners (−3.01 dB) at these frequencies of a 44100 Hz stream.
TEST (Distortion, ToneAndHighPassCornersSitAtTheirFrequencies)
{
    auto onePoleGain = [] (double f, double corner, bool highPass) {
        const auto ratio = std::tan (M_PI * f / modelRate) / std::tan (M_PI * corner / modelRate);
        return 1.0 / std::sqrt (1.0 + std::pow (highPass ? 1.0 / ratio : ratio, 2.0));
    };

    struct Case
    {
        float highPass, tone;
        double frequency, highPassCorner, toneCorner;
        bool toneIsHighPass;
    };
    const Case cases[] {
        { 0.0f, 0.5f, 20.0, 20.0, 20000.0, false },         // input high-pass at 20 Hz
        { 0.0f, 0.5f, 20000.0, 20.0, 20000.0, false },      // tone centre: low-pass at 20 kHz
        { 0.0f, 1.0f, 8000.0, 20.0, 8000.0, true },         // tone full: high-pass at 8 kHz
        { 0.0f, 0.0f, 100.0, 20.0, 100.0, false },          // tone zero: low-pass at 100 Hz
        { 1.0f, 0.5f, 20000.0, 20000.0, 20000.0, false },   // high-pass full: 20 kHz
    };

    for (const auto& c : cases)
    {
        DistortionMultiple model;   // the "square" curve passes small signals unchanged
        model.setParameters (1.0f, 0.0f, 0.0f, c.highPass, c.tone, 0.5f);

        auto left = makeSine (c.frequency, 0.01, 2 * 44100, modelRate), right = left;
        processStereoInBlocks (model, left, right);

        const auto gain = amplitudeAt (left.data() + 44100, 44100, c.frequency, modelRate) / 0.01;
        const auto expected = onePoleGain (c.frequency, c.highPassCorner, true)
            * onePoleGain (c.frequency, c.toneCorner, c.toneIsHighPass);

        EXPECT_NEAR (decibels (gain), decibels (expected), 0.02) << "at " << c.frequency << " Hz";
    }
}
}

#include "engine/DistortionWrapper.h"
#include "engine/DistortionReference.h"
#include "engine/DistortionTestSupport.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>

namespace
{
using namespace thud::test;

// A 100 Hz sine of amplitude 0.5 for one second to settle, then ten whole periods to analyse.
constexpr double rate = 44100.0, fundamental = 100.0;
constexpr int settleSamples = 44100, analysedSamples = 4410;

struct Spectrum
{
    double h1, h3, evenToFundamental;   // amplitudes, and the loudest of H2, H4, H6 over H1 (dB)

    double h3ToH1() const { return decibels (h3 / h1); }
};

template <typename Sample>
Spectrum analyse (const std::vector<Sample>& output)
{
    const auto* tail = output.data() + settleSamples;
    auto harmonic = [tail] (int k) { return amplitudeAt (tail, analysedSamples, k * fundamental, rate); };

    const auto h1 = harmonic (1);
    const auto even = std::max ({ harmonic (2), harmonic (4), harmonic (6) });
    return { h1, harmonic (3), decibels (even / h1) };
}

using Reference = std::vector<double> (*) (const std::vector<float>&, double, double);

struct ModelCase
{
    const char* name;
    int index;
    Reference reference;
};

const std::array<ModelCase, 4> models { {
    { "CLIP", DistortionWrapper::diodeClipper, reference::diodeClipper },
    { "TUBE", DistortionWrapper::tubeDrive, reference::tubeDrive },
    { "WAVE", DistortionWrapper::waveshaper, reference::waveshaper },
    { "TAPE", DistortionWrapper::tape, reference::tape },
} };

constexpr std::array<float, 3> drives { 1.0f, 10.0f, 100.0f };
constexpr float centreTone = 0.5f;

// Each model at drives 1, 10 and 100 (the "dist" values 0, 0.5 and 1), fully wet:
// the fundamental and H3/H1 agree with a plain double-precision rendering of the same
// circuit within 0.5 dB, H3/H1 grows with the drive, and only the triode, whose curve is
// lopsided around its operating point, makes even harmonics. (A period of 441 samples is
// odd, so the odd harmonics that alias back from above 22.05 kHz land on even bins: the
// diode clipper's hard edges at drive 100 put them at -85.4 dB there, in the reference too.)
TEST (DistortionHarmonics, MatchTheCircuitsAcrossModelsAndDrives)
{
    const auto input = makeSine (fundamental, 0.5, settleSamples + analysedSamples, rate);

    for (const auto& model : models)
    {
        double previousH3ToH1 = -400.0;

        for (auto drive : drives)
        {
            auto wrapper = makeWrapper (model.index, drive, centreTone, 1.0f);
            const auto measured = analyse (processStereo (*wrapper, input));
            const auto expected = analyse (model.reference (input, drive, centreTone));

            SCOPED_TRACE (juce::String (model.name) + " at drive " + juce::String (drive)
                          + ": H1 " + juce::String (decibels (measured.h1), 2) + " dB (expected "
                          + juce::String (decibels (expected.h1), 2) + "), H3/H1 " + juce::String (measured.h3ToH1(), 2)
                          + " dB (expected " + juce::String (expected.h3ToH1(), 2) + "), even/H1 "
                          + juce::String (measured.evenToFundamental, 1) + " dB");

            EXPECT_NEAR (decibels (measured.h1), decibels (expected.h1), 0.5);
            EXPECT_NEAR (measured.h3ToH1(), expected.h3ToH1(), 0.5);
            EXPECT_GT (measured.h3ToH1(), previousH3ToH1);
            previousH3ToH1 = measured.h3ToH1();

            if (model.index == DistortionWrapper::tubeDrive)
                EXPECT_GT (measured.evenToFundamental, -60.0);
            else
                EXPECT_LT (measured.evenToFundamental, -85.0);
        }
    }
}
}

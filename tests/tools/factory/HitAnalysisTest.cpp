#include "FactoryLibraryCheck.h"
#include "HitAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double analysisRate = HitAnalysis::sampleRate;

/** A decaying sine on every channel: amplitude e^(-t / tau), tau 0 for none. */
juce::AudioBuffer<float> tone (int channels, double hz, double amplitude, double seconds, double phase = 0.0, double tau = 0.0)
{
    juce::AudioBuffer<float> buffer (channels, (int) (seconds * analysisRate));

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = i / analysisRate;
        const auto envelope = tau > 0.0 ? std::exp (-t / tau) : 1.0;

        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, (float) (amplitude * envelope * std::sin (2.0 * M_PI * hz * t + phase)));
    }

    return buffer;
}
}

// The reference points of the loudness standard and of true-peak metering.
TEST (HitAnalysisTest, LoudnessAndTruePeakMeetTheirReferences)
{
    // A full-scale 997 Hz sine on one channel reads -3.01 LUFS; 20 dB less reads 20 LU less.
    // Silence follows the 3 s: the last three of the 30 blocks hold 3/4, 1/2 and 1/4 of a block
    // of the tone, which takes 10 log10 (28.5 / 30) = 0.22 LU off the figure.
    constexpr double tail = -0.22;
    EXPECT_NEAR (HitAnalysis::integratedLoudness (tone (1, 997.0, 1.0, 3.0)), -3.01 + tail, 0.05);
    EXPECT_NEAR (HitAnalysis::integratedLoudness (tone (1, 997.0, 0.1, 3.0)), -23.01 + tail, 0.05);
    // Two channels carry twice the power.
    EXPECT_NEAR (HitAnalysis::integratedLoudness (tone (2, 997.0, 0.1, 3.0)), -20.0 + tail, 0.05);

    // More rendered silence after a hit changes nothing.
    const auto hit = tone (2, 50.0, 0.8, 0.5, 0.0, 0.1);
    juce::AudioBuffer<float> longer (2, 3 * hit.getNumSamples());
    longer.clear();

    for (int ch = 0; ch < 2; ++ch)
        longer.copyFrom (ch, 0, hit, ch, 0, hit.getNumSamples());

    EXPECT_NEAR (HitAnalysis::integratedLoudness (longer), HitAnalysis::integratedLoudness (hit), 0.01);

    // A quarter-rate sine sampled 45 degrees off its peaks: samples at -3 dB, true peak at 0 dB.
    const auto offPeaks = tone (1, analysisRate / 4.0, 1.0, 0.5, M_PI / 4.0);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (offPeaks.getMagnitude (0, offPeaks.getNumSamples())), -3.01, 0.01);
    EXPECT_NEAR (HitAnalysis::truePeak (offPeaks), 0.0, 0.2);

    // Silence around a loud second is gated away (the blocks that overlap its edges stay):
    // without the gates the mean over 3 s would read 4.8 LU lower.
    auto burst = tone (1, 997.0, 1.0, 3.0);
    burst.applyGain (0, 0, (int) analysisRate, 0.0f);
    burst.applyGain (0, (int) (2 * analysisRate), (int) analysisRate, 0.0f);
    EXPECT_GT (HitAnalysis::integratedLoudness (burst), -4.5);
    EXPECT_LT (HitAnalysis::integratedLoudness (burst), -3.01);
}

TEST (HitAnalysisTest, BodyPitchDecayAndClickOfASyntheticHit)
{
    // A 50 Hz body falling to -20 dB at 400 ms: tau = 0.4 / ln 10.
    auto hit = tone (2, 50.0, 0.8, 1.5, 0.0, 0.4 / std::log (10.0));
    const auto body = HitAnalysis::measure (hit);
    EXPECT_NEAR (body.bodyHz, 50.0, 0.5);
    EXPECT_NEAR (body.decayMs, 400.0, 15.0);
    EXPECT_LT (body.clickToBodyDb, -40.0);
    EXPECT_LT (body.centroidHz, 200.0);

    // A 2 ms burst of a bright tone on top makes a click.
    for (int i = 0; i < 96; ++i)
        for (int ch = 0; ch < 2; ++ch)
            hit.addSample (ch, i, (float) (0.8 * std::sin (2.0 * M_PI * 5000.0 * i / analysisRate)));

    const auto clicked = HitAnalysis::measure (hit);
    EXPECT_GT (clicked.clickToBodyDb, body.clickToBodyDb + 20.0);
    EXPECT_GT (clicked.centroidHz, body.centroidHz);
    EXPECT_NEAR (clicked.bodyHz, 50.0, 0.5);
}

TEST (HitAnalysisTest, DistanceWeighsEachFigureByItsStep)
{
    HitAnalysis a;
    a.bodyHz = 50.0;
    a.decayMs = 400.0;
    a.clickToBodyDb = -10.0;
    a.centroidHz = 300.0;

    struct Case
    {
        const char* name;
        double HitAnalysis::*field;
        double value;
        double distance;
    };
    const Case cases[] = {
        { "same", &HitAnalysis::bodyHz, 50.0, 0.0 },
        { "3 semitones", &HitAnalysis::bodyHz, 50.0 * std::pow (2.0, 0.25), 1.0 },
        { "decay x 1.5", &HitAnalysis::decayMs, 600.0, 1.0 },
        { "click + 6 dB", &HitAnalysis::clickToBodyDb, -4.0, 1.0 },
        { "centroid + 3/4 octave", &HitAnalysis::centroidHz, 300.0 * std::pow (2.0, 0.75), 1.0 },
    };

    for (const auto& c : cases)
    {
        auto b = a;
        b.*c.field = c.value;
        EXPECT_NEAR (HitAnalysis::distance (a, b), c.distance, 1.0e-9) << c.name;
        EXPECT_NEAR (HitAnalysis::distance (b, a), c.distance, 1.0e-9) << c.name;
    }
}

// The check that fails the build names each fault it finds.
TEST (FactoryLibraryCheckTest, FindsPresetsOutOfRangeAndPresetsAlike)
{
    std::vector<FactoryLibraryCheck::Entry> entries;

    for (auto* preset = FactoryPresetTable::begin(); preset != FactoryPresetTable::end() && entries.size() < 3; ++preset)
    {
        const auto* r = FactoryPresetTable::rangesFor (preset->getCategory());
        ASSERT_NE (r, nullptr);
        FactoryLibraryCheck::Entry e;
        e.preset = preset;
        e.figures.truePeakDb = -2.0;
        e.figures.loudnessLufs = FactoryPresetTable::targetLufs;
        e.figures.bodyHz = 0.5 * (r->minBodyHz + r->maxBodyHz);
        e.figures.decayMs = 0.5 * (r->minDecayMs + r->maxDecayMs);
        e.figures.clickToBodyDb = 0.5 * (r->minClickToBodyDb + r->maxClickToBodyDb);
        e.figures.centroidHz = 200.0 * std::pow (2.0, (double) entries.size());   // an octave apart
        entries.push_back (std::move (e));
    }

    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (FactoryLibraryCheck::findProblems (entries).isEmpty()) << FactoryLibraryCheck::findProblems (entries).joinIntoString ("\n");

    auto faulty = entries;
    faulty[0].figures.truePeakDb = -0.5;
    faulty[1].figures.loudnessLufs = FactoryPresetTable::targetLufs - 2.0;
    faulty[2].figures.decayMs = 5000.0;
    const auto problems = FactoryLibraryCheck::findProblems (faulty);
    ASSERT_EQ (problems.size(), 3) << problems.joinIntoString ("\n");
    EXPECT_TRUE (problems[0].contains ("true peak"));
    EXPECT_TRUE (problems[1].contains ("loudness"));
    EXPECT_TRUE (problems[2].contains ("decay"));

    auto alike = entries;
    alike[2].figures = alike[1].figures;
    const auto twins = FactoryLibraryCheck::findProblems (alike);
    ASSERT_EQ (twins.size(), 1) << twins.joinIntoString ("\n");
    EXPECT_TRUE (twins[0].contains ("too alike"));
}

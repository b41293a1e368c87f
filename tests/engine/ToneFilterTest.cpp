#include "engine/ToneFilter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <cmath>

namespace
{
/** Steady-state gain of the filter for a sine of frequency f. */
double measureGain (ToneFilter& filter, double f, double rate)
{
    const auto w = juce::MathConstants<double>::twoPi * f / rate;
    const auto settle = (int) rate / 2, length = (int) rate / 2;
    double in = 0.0, out = 0.0;

    for (int i = 0; i < settle + length; ++i)
    {
        const auto x = (float) std::sin (w * i);
        const auto y = filter.processSample (x);

        if (i >= settle)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }

    return std::sqrt (out / in);
}

/** The bilinear one-pole's exact response at f for a cutoff fc. */
double expectedGain (bool highPass, double fc, double f, double rate)
{
    const auto ratio = std::tan (juce::MathConstants<double>::pi * f / rate)
        / std::tan (juce::MathConstants<double>::pi * fc / rate);
    const auto lowPass = 1.0 / std::sqrt (1.0 + ratio * ratio);
    return highPass ? ratio * lowPass : lowPass;
}
}

TEST (ToneFilterTest, ToneMovesTheCutoffAlongACube)
{
    struct Case
    {
        float tone;
        bool highPass;
        double cutoff;
    };
    const Case cases[] = {
        { 0.5f, false, 20000.0 },   // the top of the band: transparent
        { 0.0f, false, 20.0 },
        { 0.25f, false, 0.125 * 19980.0 + 20.0 },
        { 0.51f, true, std::pow (0.02, 3.0) * 19980.0 + 20.0 },
        { 0.75f, true, 0.125 * 19980.0 + 20.0 },
        { 1.0f, true, 20000.0 },
    };
    const auto rate = 48000.0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.tone);
        ToneFilter filter;
        filter.setSampleRate ((float) rate);
        filter.setTone (c.tone);

        for (auto f : { 100.0, 1000.0, 8000.0 })
            EXPECT_NEAR (measureGain (filter, f, rate), expectedGain (c.highPass, c.cutoff, f, rate), 2.0e-3) << f;
    }
}

TEST (ToneFilterTest, ImpulseResponseDiesOutAtEveryRate)
{
    // Up to 40 kHz the top of the band would reach Nyquist, where the pole lands on
    // (or, in single precision, just outside) the unit circle and the state never settles.
    for (auto rate : { 8000.0f, 22050.0f, 32000.0f, 40000.0f, 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);

        if (rate >= 44100.0f)
            EXPECT_EQ (ToneFilter::getTopFrequency (rate), 20000.0f);   // unchanged where it was safe

        for (auto tone : { 0.5f, 1.0f })
        {
            ToneFilter filter;
            filter.setSampleRate (rate);
            filter.setTone (tone);

            auto y = filter.processSample (1.0f);
            EXPECT_TRUE (std::isfinite (y));

            for (int i = 0; i < 5000; ++i)
                y = filter.processSample (0.0f);

            EXPECT_LT (std::abs (y), 1.0e-12f) << tone;
        }
    }
}

TEST (ToneFilterTest, NewRateClearsTheStateAndSameToneKeepsTheCoefficients)
{
    ToneFilter filter;
    filter.setSampleRate (48000.0f);
    filter.setTone (0.0f);

    for (int i = 0; i < 1000; ++i)
        filter.processSample (1.0f);

    filter.setTone (0.0f);
    EXPECT_FALSE (filter.isDirty());

    filter.setSampleRate (44100.0f);
    EXPECT_EQ (filter.processSample (0.0f), 0.0f);

    filter.setTone (0.7f);
    EXPECT_TRUE (filter.isDirty());
    filter.processSample (0.0f);
    EXPECT_FALSE (filter.isDirty());
}

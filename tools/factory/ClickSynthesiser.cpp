/*
 * Turns a ClickRecipe into a mono 48 kHz buffer. One of three generators, chosen by the recipe's
 * kind, fills a cleared buffer; then finish scales it to a -1 dBFS peak and fades its end. The
 * noise is seeded from the recipe, so the same recipe gives the same samples on every run.
 */
#include "ClickSynthesiser.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Converts milliseconds to whole samples at 48 kHz, never fewer than one: 2 ms gives 96, 0.3 ms
// gives 14.
int samplesFor (double ms) { return juce::jmax (1, (int) std::lround (ms * 0.001 * ClickSynthesiser::sampleRate)); }
// Exponential fall with a time constant of ms: at i = ms × 48 samples it has reached 1/e, so a 4
// ms decay reaches it at sample 192.
double decayAt (int i, double ms) { return std::exp (-(double) i / (ms * 0.001 * ClickSynthesiser::sampleRate)); }
}

juce::AudioBuffer<float> ClickSynthesiser::render (const ClickRecipe& recipe)
{
    juce::AudioBuffer<float> buffer (1, samplesFor (recipe.lengthMs));
    buffer.clear();
    auto* out = buffer.getWritePointer (0);
    const auto n = buffer.getNumSamples();

    switch (recipe.kind)
    {
        case ClickRecipe::Kind::beater: renderBeater (recipe, out, n); break;
        case ClickRecipe::Kind::noise: renderNoise (recipe, out, n); break;
        case ClickRecipe::Kind::tonal: renderTonal (recipe, out, n); break;
    }

    finish (out, n);
    return buffer;
}

void ClickSynthesiser::renderBeater (const ClickRecipe& r, float* out, int numSamples)
{
    // Three modes in the ratios of a struck plate, the higher ones dying sooner.
    const double ratios[] = { 1.0, 1.47, 2.09 };
    const double levels[] = { 1.0, 0.55, 0.3 };
    // For Felt Beater (1800 Hz, 4 ms) the modes ring at 1800, 2646 and 3762 Hz, with time
    // constants of 4, 2.8 and 1.8 ms.
    const double decays[] = { 1.0, 0.7, 0.45 };
    const auto pulseLength = samplesFor (r.pulseMs);

    for (int i = 0; i < numSamples; ++i)
    {
        double x = 0.0;

        for (int m = 0; m < 3; ++m)
            x += levels[m] * decayAt (i, r.decayMs * decays[m]) * std::sin (twoPi * r.frequency * ratios[m] * i / sampleRate);

        if (i < pulseLength)   // the raised-cosine pulse of the beater's contact
            x += r.brightness * 2.0 * (0.5 - 0.5 * std::cos (twoPi * i / pulseLength));

        out[i] = (float) x;
    }
}

void ClickSynthesiser::renderNoise (const ClickRecipe& r, float* out, int numSamples)
{
    juce::Random random (r.seed);
    juce::IIRFilter filter;

    switch (r.filter)
    {
        case ClickRecipe::Filter::lowPass: filter.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, r.frequency)); break;
        case ClickRecipe::Filter::bandPass: filter.setCoefficients (juce::IIRCoefficients::makeBandPass (sampleRate, r.frequency, 1.2)); break;
        case ClickRecipe::Filter::highPass: filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, r.frequency)); break;
    }

    // A linear rise over 14 samples, (i + 1) / 14 capped at 1, so the burst never starts on a
    // full-scale step.
    const auto attack = samplesFor (0.3);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto rise = juce::jmin (1.0, (double) (i + 1) / attack);
        out[i] = (float) (rise * decayAt (i, r.decayMs)) * (random.nextFloat() * 2.0f - 1.0f);
    }

    filter.processSamples (out, numSamples);
}

void ClickSynthesiser::renderTonal (const ClickRecipe& r, float* out, int numSamples)
{
    double phase = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto sweep = decayAt (i, r.sweepMs);
        // The pitch glides exponentially from frequency to endFrequency: Zap (6000 to 400 Hz, 3
        // ms) is near 2460 Hz at sample 144.
        const auto hz = r.endFrequency + (r.frequency - r.endFrequency) * sweep;
        out[i] = (float) (decayAt (i, r.decayMs) * (std::sin (phase) + r.brightness * std::sin (2.0 * phase)));
        // Accumulating the phase keeps the waveform continuous while the pitch changes; fmod keeps
        // it within one turn.
        phase = std::fmod (phase + twoPi * hz / sampleRate, twoPi);
    }
}

void ClickSynthesiser::finish (float* out, int numSamples)
{
    const auto peak = juce::FloatVectorOperations::findMaximum (out, numSamples);
    const auto trough = juce::FloatVectorOperations::findMinimum (out, numSamples);
    const auto level = juce::jmax (std::abs (peak), std::abs (trough));

    // A silent buffer is left alone rather than divided by zero; otherwise the largest magnitude
    // of either sign becomes about 0.891.
    if (level > 0.0f)
        juce::FloatVectorOperations::multiply (out, juce::Decibels::decibelsToGain (-1.0f) / level, numSamples);

    // The last 2 ms fade out so that a click never ends on a step.
    const auto fade = juce::jmin (numSamples, samplesFor (2.0));

    // The gain is 0 on the last sample, 0.5 at 48 samples before it and near 1 at 95; a buffer
    // shorter than 2 ms fades over its whole length.
    for (int i = 0; i < fade; ++i)
        out[numSamples - 1 - i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fade));
}

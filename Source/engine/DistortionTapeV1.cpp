/*
 * Computes the tape model's coefficients and the tables behind its level-dependent low-pass; the
 * per-sample path lives in the header. updateCoefficients runs the base update first, then derives
 * the shelves, the follower coefficients, the hiss level, the gains and the cutoff exponent. It
 * refills the power tables only when that exponent changes. nextNoise turns uniform draws into
 * pink noise through three states, which reset clears together with the follower.
 */
#include "engine/DistortionTapeV1.h"

#include <cmath>

DistortionTapeV1::DistortionTapeV1()
    : DistortionModel ("Tape saturation", "Tape recorder emulation", "TAPE",
                       { { { "LP", 0.5f }, { "Hiss", 0.0f }, { "Emph.", 0.3f } } })
{
    random.setSeedRandomly();
    updateCoefficients();
    reset();
}

void DistortionTapeV1::reset() noexcept
{
    channels = {};
    meanSquare = follower = 0.0f;
    pink1 = pink2 = pink3 = 0.0f;
    Distortion::reset();
}

double DistortionTapeV1::uniformFromBits (juce::uint32 bits) noexcept
{
    // Adding 1 keeps the result above zero: bits 0 give 2^-32 and bits 0xFFFFFFFF give exactly 1.
    return ((double) bits + 1.0) * (1.0 / 4294967296.0);
}

float DistortionTapeV1::nextNoise() noexcept
{
    const auto u1 = uniformFromBits ((juce::uint32) random.nextInt());
    const auto u2 = uniformFromBits ((juce::uint32) random.nextInt());
    // Box–Muller turns two uniform draws into one standard normal sample; u1 is never 0, so the
    // log stays finite.
    const auto g = (float) (std::sqrt (-2.0 * std::log (u1)) * std::cos (juce::MathConstants<double>::twoPi * u2));

    // pink noise from white through three leaky integrators
    pink1 = 0.99765f * pink1 + 0.099046f * g;
    pink2 = 0.963f * pink2 + 0.2965164f * g;
    pink3 = 0.57f * pink3 + 1.0526913f * g;
    return pink1 + pink2 + pink3 + 0.1848f * g;
}

DistortionTapeV1::Biquad DistortionTapeV1::Biquad::shelf (double a, double e) noexcept
{
    // Working the sums through, the gain is a² at DC and 1 at Nyquist, so inputShelf (a² ≈ 0.251)
    // and outputShelf (a² ≈ 3.98) multiply back to unity.
    const auto f = std::sqrt (a) * std::sqrt (2.0) * e;
    const auto g = e * e;
    const auto h = a * e * e;
    const auto l = f + 1.0 + h;

    return { (float) (a * (f + a + g) / l),
             (float) (2.0 * a * (a - g) / l),
             (float) (a * (a - f + g) / l),
             (float) (2.0 * (1.0 - h) / l),
             (float) ((1.0 - f + h) / l) };
}

void DistortionTapeV1::updateCoefficients() noexcept
{
    Distortion::updateCoefficients();

    const auto rate = settings.rate;
    const auto emphasis = settings.p[2];
    // Emph. is cubed onto 20 Hz to 20 kHz: 0.3 gives 0.027·19980 + 20 ≈ 559 Hz.
    const auto shelfFrequency = (double) (emphasis * emphasis * emphasis * 19980.0f + 20.0f);
    const auto e = 1.0 / std::tan ((double) 3.1415927f * shelfFrequency / rate);

    outputShelf = Biquad::shelf (std::pow (10.0, 0.3), e);
    inputShelf = Biquad::shelf (std::pow (10.0, -0.3), e);

    attack = (float) std::exp (-5235.988 / rate);
    release = (float) std::exp (-209.43951 / rate);
    meanSquareCoefficient = (float) std::exp (-314.15927 / rate);

    const auto hiss = settings.p[1];
    // Hiss 0 gives exactly zero, so no noise is drawn and isAtRest can succeed; otherwise the
    // level runs from −80 dB to −30 dB (1 gives about 0.0316).
    hissLevel = hiss != 0.0f ? (float) std::pow (10.0, (hiss * 50.0 - 80.0) / 20.0) : 0.0f;

    drive = settings.drive;
    combGain = (0.3f * drive + 1.0f) * settings.feedback;
    // This is 1/√drive: a drive of 100 gives 0.1.
    outputGain = (float) std::pow (10.0, -0.5 * std::log10 ((double) drive));

    // LP maps 0..1 onto 4500..13500 Hz; 0.5 gives 9000 Hz, so cutoffExponent is 2·log10(0.45) ≈
    // −0.694.
    fullLevelCutoff = (settings.p[0] * 0.5f + 0.25f) * 2.0f * 9000.0f;
    cutoffExponent = (float) (2.0 * std::log10 (fullLevelCutoff / (double) openCutoff));

    // The tables depend only on the exponent, so an update that leaves LP alone skips the refill.
    if (cutoffExponent != tabledExponent)
        fillPowerTables();
    radiansPerHz = (float) (2.0 * (double) 3.1415927f / rate);
}

void DistortionTapeV1::fillPowerTables() noexcept
{
    tabledExponent = cutoffExponent;
    const auto exponent = (double) cutoffExponent;
    // mantissaPowers[i] becomes (1 + i/1024)^exponent and octavePowers[i] becomes 2^(exponent·(i −
    // 2)); levelPower multiplies one entry from each table.
    const auto steps = (double) (mantissaPowers.size() - 1);

    for (size_t i = 0; i < mantissaPowers.size(); ++i)
        mantissaPowers[i] = (float) std::exp (exponent * std::log1p ((double) i / steps));

    for (size_t i = 0; i < octavePowers.size(); ++i)
        octavePowers[i] = (float) std::exp2 (exponent * (double) ((int) i + minOctave));
}

bool DistortionTapeV1::isAtRest() const noexcept
{
    // the hiss never rests: its noise moves on with every sample
    if (hissLevel > 0.0f || meanSquare != 0.0f || follower != 0.0f)
        return false;

    for (const auto& state : channels)
        if (state.in1 != 0.0f || state.in2 != 0.0f || state.out1 != 0.0f || state.out2 != 0.0f || state.lowPass != 0.0f)
            return false;

    return true;
}

void DistortionTapeV1::flushStates() noexcept
{
    for (auto& state : channels)
    {
        flush (state.in1);
        flush (state.in2);
        flush (state.out1);
        flush (state.out2);
        flush (state.lowPass);
    }

    flush (meanSquare);
    flush (follower);
}

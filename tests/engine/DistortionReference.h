#pragma once

// Plain double-precision renderings of the four distortion models as the wrapper runs
// them (no feedback, full wet, 44100 Hz), written straight from the circuit formulas
// and independent of the product's code: the diode table is built by bisection and read
// with the textbook Hermite basis, the tape cutoff uses its logarithms and power as written.

#include <algorithm>
#include <cmath>
#include <vector>

namespace thud::test::reference
{
constexpr double rate = 44100.0;

struct OnePole
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0, s = 0.0;

    static OnePole lowPass (double frequency)
    {
        const auto K = std::tan (M_PI * frequency / rate);
        return { K / (K + 1.0), K / (K + 1.0), (K - 1.0) / (K + 1.0) };
    }

    static OnePole highPass (double frequency)
    {
        const auto K = std::tan (M_PI * frequency / rate);
        return { 1.0 / (K + 1.0), -1.0 / (K + 1.0), (K - 1.0) / (K + 1.0) };
    }

    /** The tone control: high-pass 20 Hz..8 kHz above the centre, low-pass 100 Hz..20 kHz up to it. */
    static OnePole tone (double tone)
    {
        if (tone > 0.5)
            return highPass (std::pow (2.0 * tone - 1.0, 3.0) * 7980.0 + 20.0);

        return lowPass (std::pow (2.0 * tone, 3.0) * 19900.0 + 100.0);
    }

    double operator() (double x)
    {
        const auto y = b0 * x + s;
        s = b1 * x - a1 * y;
        return y;
    }
};

/** v solving x = v + b·sinh (v / 0.0453), by bisection. */
inline double solveDiode (double x, double b = 4.515944e-6)
{
    double low = -1.0, high = 1.0;

    for (int i = 0; i < 80; ++i)
    {
        const auto mid = 0.5 * (low + high);
        (mid + b * std::sinh (mid / 0.0453) < x ? low : high) = mid;
    }

    return 0.5 * (low + high);
}

/** The diode stage as the product tabulates it: the diode equation solved on a grid of
    2001 points 0.12218466 apart and read between them by cubic Hermite interpolation with
    central-difference slopes. (Solving the equation exactly at every sample differs by up
    to 1.4e-3 near the knee, which moves H3 by most of a dB: the table is the sound.) */
struct DiodeTable
{
    static constexpr int size = 2001;
    static constexpr double step = 0.12218466;
    double x[size], v[size], slope[size];

    DiodeTable()
    {
        for (int i = 0; i < size; ++i)
        {
            x[i] = (i - 1000) * step;
            v[i] = -solveDiode (x[i]);
        }

        slope[0] = slope[size - 1] = 0.0;

        for (int i = 1; i < size - 1; ++i)
            slope[i] = (v[i + 1] - v[i - 1]) / (x[i + 1] - x[i - 1]);
    }

    double operator() (double p) const
    {
        if (p < x[0]) return v[0];
        if (p > x[size - 1]) return v[size - 1];

        const auto i = std::clamp ((int) std::ceil ((p - x[0]) / step), 1, size - 1);
        const auto t = (p - x[i - 1]) / step;   // 0..1 across the interval
        const auto h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
        const auto h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
        return h00 * v[i - 1] + h10 * step * slope[i - 1] + h01 * v[i] + h11 * step * slope[i];
    }
};

/** "CLIP" at Shape 1 (40 nF): a backward-differentiation step of the RC circuit with its diodes. */
inline std::vector<double> diodeClipper (const std::vector<float>& input, double drive, double tone)
{
    static const DiodeTable diode;
    const auto alpha = 2.0 / rate / (3.0 * 2200.0 * 4.0e-8);
    auto highPass = OnePole::highPass (20.0), toneFilter = OnePole::tone (tone);
    double y1 = 0.0, y2 = 0.0;
    std::vector<double> output;

    for (auto x : input)
    {
        const auto h = highPass (x * drive);
        const auto p = (y2 / 3.0 - 4.0 / 3.0 * y1 - alpha * h) / (alpha + 1.0);
        const auto d = diode (p);
        output.push_back (toneFilter (d));
        y2 = y1;
        y1 = d;
    }

    return output;
}

/** "TUBE" with the 12AX7 from its rest point. */
inline std::vector<double> tubeDrive (const std::vector<float>& input, double drive, double tone)
{
    const auto T = 1.0 / rate, Cc = 1.0e7;
    auto highPass = OnePole::highPass (20.0), toneFilter = OnePole::tone (tone), dcBlocker = OnePole::highPass (30.0);
    dcBlocker.s = -183.25687;
    double vk = 1.1655093, plateCurrent = 0.0011655089, gridCurrent = 0.0;
    const auto makeUp = std::max (1.0, std::pow (10.0, (12.0 - 20.0 * std::log10 (drive)) / 20.0));
    std::vector<double> output;

    for (auto x : input)
    {
        const auto v = drive * 1.0 * highPass (x);
        const auto I = plateCurrent + gridCurrent;
        const auto vkNext = vk + T * Cc * (I - 0.001 * (vk + 0.5 * T * Cc * (I - 0.001 * vk)));
        const auto g = v - vkNext;
        const auto E = 1.5 + g;
        const auto F = std::abs (E);
        const auto G = F * F + 3.0 * F + 6.0;
        const auto S = E * G / (F * G + 12.0);
        auto P = 200.0 - 100.0 * S;

        if (g > 0.0)
            P *= 1.0 - g * 0.006;

        if (g <= -0.251096833179776)
            gridCurrent = 0.0;
        else
            gridCurrent = 5.0e-6 * (g - (8.42395e-6 * std::pow (g, 3.0) - 9.449697e-12 * std::pow (g, 6.0) + 0.02942225 * g - 0.22971919 - 0.0006697137 * g * g));

        plateCurrent = (300.0 - P) * 1.0e-5;
        output.push_back (-(toneFilter (dcBlocker (P)) * 0.8 * 0.005 * makeUp));
        vk = vkNext;
    }

    return output;
}

/** "WAVE" with its first curve, tanh. */
inline std::vector<double> waveshaper (const std::vector<float>& input, double drive, double tone)
{
    auto highPass = OnePole::highPass (20.0), toneFilter = OnePole::tone (tone);
    std::vector<double> output;

    for (auto x : input)
        output.push_back (toneFilter (std::tanh (highPass (x) * drive)));

    return output;
}

/** "TAPE" with its shelves at 20 kHz and no hiss; the "LP" parameter is the tone. */
inline std::vector<double> tape (const std::vector<float>& input, double drive, double tone)
{
    struct Biquad
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;

        double operator() (double x)
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x + s2 - a1 * y;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    const auto e = 1.0 / std::tan (M_PI * 20000.0 / rate);

    auto shelf = [e] (double A) {
        const auto F = std::sqrt (2.0 * A) * e, G = e * e, H = A * e * e, L = F + 1.0 + H;
        return Biquad { A * (F + A + G) / L, 2.0 * A * (A - G) / L, A * (A - F + G) / L,
                        2.0 * (1.0 - H) / L, (1.0 - F + H) / L };
    };

    auto inShelf = shelf (std::pow (10.0, -0.3)), outShelf = shelf (std::pow (10.0, 0.3));
    const auto attack = std::exp (-5235.988 / rate), release = std::exp (-209.43951 / rate);
    const auto c = std::exp (-314.15927 / rate);
    const auto outputGain = 1.0 / std::sqrt (drive);
    const auto E = (tone * 0.5 + 0.25) * 2.0 * 9000.0;
    double meanSquare = 0.0, follower = 0.0, lowPass = 0.0;
    std::vector<double> output;

    for (auto x : input)
    {
        const auto t = x * drive;
        const auto v = std::atan (inShelf (t)) / (M_PI / 2.0);

        meanSquare = c * t * t + (1.0 - c) * meanSquare;
        const auto rms = std::sqrt (meanSquare);
        const auto coefficient = rms > follower ? attack : release;
        follower = (1.0 - coefficient) * rms + coefficient * follower;

        const auto L = 20.0 * std::log10 (follower);
        auto fc = 20000.0;

        if (L > -10.0)
            fc = std::max (100.0, 20000.0 / std::pow (10.0, std::log10 (20000.0 / E) * (L + 10.0) / 10.0));

        const auto K = 2.0 * M_PI * fc / rate;
        const auto b0 = K / (K + 1.0), a1 = (K - 1.0) / (K + 1.0);
        const auto q = b0 * v + lowPass;
        lowPass = b0 * v - a1 * q;
        output.push_back (outShelf (q) * outputGain);
    }

    return output;
}
}

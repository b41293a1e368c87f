#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace thud::test
{
/** A sine of the given frequency and peak amplitude, starting at phase 0. */
inline std::vector<float> makeSine (double frequency, double amplitude, int numSamples, double rate)
{
    std::vector<float> samples ((size_t) numSamples);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) i / rate));

    return samples;
}

/** The peak amplitude of the component at one frequency; exact when the samples
    span a whole number of its periods. */
template <typename Sample>
double amplitudeAt (const Sample* samples, int numSamples, double frequency, double rate)
{
    std::complex<double> sum;
    const auto step = -2.0 * M_PI * frequency / rate;

    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * std::polar (1.0, step * i);

    return 2.0 * std::abs (sum) / numSamples;
}

inline double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}
}

/*
 * Measures one rendered 48 kHz hit and compares two hits, using only helpers in the unnamed
 * namespace: biquads, Butterworth band filters, a mid-signal mix, RMS, and an in-place radix-2
 * FFT. True peak and loudness work on each channel separately. Body pitch, decay, click ratio and
 * centroid work on the mid signal, split into a band low-passed at 140 Hz and a band high-passed
 * at 1 kHz. Every function is a pure computation on its arguments. Sample counts come from the
 * fixed HitAnalysis::sampleRate, so a buffer at another rate would be measured as if it were 48
 * kHz.
 */
#include "HitAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

struct Biquad
{
    double b0, b1, b2, a1, a2;

    std::vector<double> run (const std::vector<double>& x) const
    {
        std::vector<double> y (x.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        for (size_t i = 0; i < x.size(); ++i)
        {
            const auto v = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x[i];
            y2 = y1;
            y1 = v;
            y[i] = v;
        }

        return y;
    }
};

/** Second-order Butterworth sections (bilinear transform, Q = 1 / sqrt 2). */
Biquad butterworth (double frequency, bool highPass)
{
    // w is the cutoff in radians per sample at 48 kHz. For 140 Hz, w = 2π × 140 / 48000 ≈ 0.0183.
    const auto w = 2.0 * pi * frequency / HitAnalysis::sampleRate;
    // alpha = sin w / (2Q) with Q = √0.5, which makes the response of one section 3 dB down at the
    // cutoff itself.
    const auto alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
    const auto c = std::cos (w);
    const auto a0 = 1.0 + alpha;
    // The two numerators differ only in sign and in 1 - c against 1 + c. b2 equals b0 in both, so
    // the returned section uses b0 twice.
    const auto b1 = highPass ? -(1.0 + c) : (1.0 - c);
    const auto b0 = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    return { b0 / a0, b1 / a0, b0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0 };
}

// Two passes of the same section give a fourth-order slope. Each pass takes 3 dB at the cutoff, so
// the cascade is 6 dB down there rather than 3.
std::vector<double> filtered (const std::vector<double>& x, double frequency, bool highPass)
{
    const auto section = butterworth (frequency, highPass);
    return section.run (section.run (x));
}

/** The mid signal (mean of the channels) as doubles. */
std::vector<double> mid (const juce::AudioBuffer<float>& hit)
{
    std::vector<double> x ((size_t) hit.getNumSamples(), 0.0);
    const auto channels = hit.getNumChannels();

    // Each sample is divided by the channel count, which averages the channels. A mono buffer
    // comes back unchanged, and a buffer without channels gives all zeros.
    for (int ch = 0; ch < channels; ++ch)
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += hit.getSample (ch, (int) i) / channels;

    return x;
}

// Covers the samples from `from` to `to` - 1, with `to` clipped to the signal's end. An empty or
// reversed range returns 0 instead of dividing by zero.
double rms (const std::vector<double>& x, int from, int to)
{
    to = std::min (to, (int) x.size());
    double sum = 0.0;

    for (int i = from; i < to; ++i)
        sum += x[(size_t) i] * x[(size_t) i];

    return to > from ? std::sqrt (sum / (to - from)) : 0.0;
}

// Milliseconds to whole samples at 48 kHz, rounded: 10 ms is 480, 100 ms is 4800 and 400 ms is
// 19200.
int samples (double ms) { return (int) std::lround (ms * 0.001 * HitAnalysis::sampleRate); }

// The 1e-12 floor turns silence into -240 dB instead of minus infinity.
double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

// An in-place iterative radix-2 transform with the negative exponent, so the size must be a power
// of two. The first loop puts the elements in bit-reversed order. The second joins butterflies of
// length 2, 4 and so on up to n.
void fft (std::vector<std::complex<double>>& a)
{
    const auto n = a.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; j & bit; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        // Within each block the twiddle factor starts at 1 and advances by repeated multiplication
        // with this step.
        const auto step = std::polar (1.0, -2.0 * pi / (double) length);

        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> w (1.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}
}

std::vector<double> HitAnalysis::spectrum (const float* samples, int numSamples, int fftSize)
{
    std::vector<std::complex<double>> a ((size_t) fftSize);
    // Samples beyond fftSize are dropped; the slots after numSamples stay zero as padding.
    numSamples = std::min (numSamples, fftSize);

    for (int i = 0; i < numSamples; ++i)
        a[(size_t) i] = samples[i] * (0.5 - 0.5 * std::cos (2.0 * pi * (i + 0.5) / numSamples));

    fft (a);
    // Bins 0 to fftSize / 2 inclusive, left unscaled, so the magnitudes grow with the number of
    // windowed samples.
    std::vector<double> magnitudes ((size_t) fftSize / 2 + 1);

    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::abs (a[k]);

    return magnitudes;
}

double HitAnalysis::truePeak (const juce::AudioBuffer<float>& hit)
{
    // The points a quarter, a half and three quarters after each sample: a sinc of
    // 48 taps (samples i - 23 .. i + 24) under a Hann window.
    constexpr int half = 24;
    // For phase p the kernel is evaluated at t = (p + 1) / 4 - d. That value is never a whole
    // number, so sin(πt) / (πt) never divides by zero. The cosine window falls to zero at |t| =
    // 25, just past the outermost taps.
    double taps[3][2 * half];

    for (int p = 0; p < 3; ++p)
        for (int d = -half + 1; d <= half; ++d)
        {
            const auto t = (p + 1) / 4.0 - d;
            taps[p][d + half - 1] = std::sin (pi * t) / (pi * t) * (0.5 + 0.5 * std::cos (pi * t / (half + 1)));
        }

    // The peak starts at the sample peak over all channels, so the result is never below it.
    const auto samplePeak = (double) hit.getMagnitude (0, hit.getNumSamples());
    double peak = samplePeak;

    for (int ch = 0; ch < hit.getNumChannels(); ++ch)
    {
        const auto* x = hit.getReadPointer (ch);
        const auto n = hit.getNumSamples();

        for (int i = 0; i < n; ++i)
        {
            // Between samples 12 dB below the peak no point comes near it.
            if (std::max (std::abs (x[i]), std::abs (x[std::min (i + 1, n - 1)])) < 0.25 * samplePeak)
                continue;

            for (int p = 0; p < 3; ++p)
            {
                double sum = 0.0;

                // Taps that would reach before the first sample or past the last one are skipped,
                // which counts the signal as zero outside the buffer. The sum is the interpolated
                // value at i + (p + 1) / 4.
                for (int d = std::max (-half + 1, -i); d <= std::min (half, n - 1 - i); ++d)
                    sum += x[i + d] * taps[p][d + half - 1];

                peak = std::max (peak, std::abs (sum));
            }
        }
    }

    return decibels (peak);
}

double HitAnalysis::integratedLoudness (const juce::AudioBuffer<float>& hit)
{
    // K-weighting at 48 kHz: the head's shelf, then the revised low-frequency B curve.
    const Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

    const auto n = hit.getNumSamples();
    // A block is 19200 samples and the hop is 4800.
    const auto block = samples (400.0), hop = samples (100.0);
    std::vector<double> power;

    std::vector<std::vector<double>> weighted;

    // Each channel is K-weighted on its own. The block sums below then add the squares of all
    // channels with equal weight.
    for (int ch = 0; ch < hit.getNumChannels(); ++ch)
    {
        std::vector<double> x ((size_t) n);

        for (int i = 0; i < n; ++i)
            x[(size_t) i] = hit.getSample (ch, i);

        weighted.push_back (highPass.run (shelf.run (x)));
    }

    // Silence follows the hit: blocks run on past its end, so that the figure does not
    // depend on how much of the silence was rendered.
    for (int start = 0; start < n; start += hop)
    {
        double sum = 0.0;

        for (const auto& x : weighted)
            for (int i = start; i < std::min (start + block, n); ++i)
                sum += x[(size_t) i] * x[(size_t) i];

        // The sum is divided by the full block length even where the block was cut off at the end,
        // which counts the missing samples as silence. A 1 s hit gives blocks starting at 0, 100 …
        // 900 ms, ten in all; the last holds 100 ms of audio averaged over 400 ms.
        power.push_back (sum / block);
    }

    // This is BS.1770's -0.691 offset. The 1e-30 floor keeps a silent block finite, at about
    // -300.7 LUFS.
    const auto loudness = [] (double p) { return -0.691 + 10.0 * std::log10 (std::max (p, 1.0e-30)); };
    // The mean power of the blocks louder than the gate. If no block passes, the mean is 0, so an
    // all-silent hit measures about -300.7 LUFS.
    const auto gatedMean = [&] (double gate) {
        double sum = 0.0;
        int count = 0;

        for (auto p : power)
            if (loudness (p) > gate)
            {
                sum += p;
                ++count;
            }

        return count > 0 ? sum / count : 0.0;
    };

    // The first pass averages the blocks above -70 LUFS and subtracts 10 LU to get the relative
    // gate. The second pass uses whichever gate is higher.
    const auto relativeGate = loudness (gatedMean (-70.0)) - 10.0;
    return loudness (gatedMean (std::max (-70.0, relativeGate)));
}

HitAnalysis HitAnalysis::measure (const juce::AudioBuffer<float>& hit)
{
    HitAnalysis result;
    result.truePeakDb = truePeak (hit);
    result.loudnessLufs = integratedLoudness (hit);

    // Pitch, decay, click ratio and centroid are all taken from the mid signal, while true peak
    // and loudness above read the channels themselves.
    const auto x = mid (hit);
    const auto n = (int) x.size();
    const auto low = filtered (x, 140.0, false);
    const auto high = filtered (x, 1000.0, true);

    // Body pitch from the upward zero crossings of the low band around 100 ms.
    {
        std::vector<double> crossings;

        // The search runs from sample 3360 to 6240 (70 to 130 ms), so index i - 1 is never
        // negative. A buffer shorter than 70 ms finds no crossings.
        for (int i = samples (70.0); i < std::min (n, samples (130.0)); ++i)
            if (low[(size_t) i - 1] < 0.0 && low[(size_t) i] >= 0.0)
                crossings.push_back (i - 1 + low[(size_t) i - 1] / (low[(size_t) i - 1] - low[(size_t) i]));

        if (crossings.size() >= 2)
            result.bodyHz = (double) (crossings.size() - 1) * sampleRate / (crossings.back() - crossings.front());
    }

    // -20 dB decay from 10 ms windows.
    {
        // A 480-sample window moves 48 samples at a time. The prefix sums make each window's
        // energy a single subtraction.
        const auto window = samples (10.0), hop = samples (1.0);
        std::vector<double> sums ((size_t) n + 1, 0.0);

        for (int i = 0; i < n; ++i)
            sums[(size_t) i + 1] = sums[(size_t) i] + x[(size_t) i] * x[(size_t) i];

        double loudest = 0.0;

        for (int start = 0; start + window <= n; start += hop)
            loudest = std::max (loudest, sums[(size_t) (start + window)] - sums[(size_t) start]);

        // A window passes at 1 % of the loudest energy, which is -20 dB. Each passing window
        // overwrites the result, so the last one wins even after a quieter gap. A last pass for
        // the window starting at 240 ms gives (11520 + 480) × 1000 / 48000 = 250 ms. A silent hit
        // passes every window, and a hit shorter than 10 ms leaves 0.
        for (int start = 0; start + window <= n; start += hop)
            if (sums[(size_t) (start + window)] - sums[(size_t) start] >= loudest * 0.01)
                result.decayMs = (start + window) * 1000.0 / sampleRate;
    }

    // The first 20 ms (960 samples) of the high band is set against the first 150 ms (7200
    // samples) of the low band.
    result.clickToBodyDb = decibels (rms (high, 0, samples (20.0))) - decibels (rms (low, 0, samples (150.0)));

    {
        // Takes the first 2400 samples, or all of a shorter hit, and transforms them with 4096
        // points.
        std::vector<float> start (x.begin(), x.begin() + std::min (n, samples (50.0)));
        const auto magnitudes = spectrum (start.data(), (int) start.size(), 4096);
        double weighted = 0.0, total = 0.0;

        // Bin 0 (DC) is left out. Bin k stands for k × 48000 / 4096 Hz, about 11.7 Hz per bin.
        // Silence gives a centroid of 0.
        for (size_t k = 1; k < magnitudes.size(); ++k)
        {
            weighted += magnitudes[k] * k * sampleRate / 4096.0;
            total += magnitudes[k];
        }

        result.centroidHz = total > 0.0 ? weighted / total : 0.0;
    }

    return result;
}

double HitAnalysis::distance (const HitAnalysis& a, const HitAnalysis& b)
{
    // The 1e-9 floor keeps a figure of 0, such as a body pitch that was not found, finite in the
    // logarithm. Such a hit then lies very far from any measured one.
    const auto ratio = [] (double p, double q) { return std::log (std::max (p, 1.0e-9) / std::max (q, 1.0e-9)); };
    // Each difference is divided by its unit. Bodies of 50 and 56.1 Hz (2 semitones) give 0.66,
    // and decays of 400 and 300 ms give ln(4/3) / ln 1.5 ≈ 0.71. With equal click and centroid,
    // the distance is √(0.44 + 0.50) ≈ 0.97, just under 1.
    const auto pitch = 12.0 * ratio (a.bodyHz, b.bodyHz) / std::log (2.0) / 3.0;
    const auto decay = ratio (a.decayMs, b.decayMs) / std::log (1.5);
    const auto click = (a.clickToBodyDb - b.clickToBodyDb) / 6.0;
    const auto centroid = ratio (a.centroidHz, b.centroidHz) / std::log (2.0) / 0.75;
    return std::sqrt (pitch * pitch + decay * decay + click * click + centroid * centroid);
}

/*
 * Runs the equaliser bands (band 0 a low shelf, the last band a high shelf, the rest peaks), each
 * as a pair of biquads, left at 2·band and right at 2·band + 1, sharing one set of coefficients.
 * Each band's Q, frequency and linear gain glide towards the settings on LinearRamps. process
 * starts those ramps, runs neighbouring settled bands together in one cascade pass, and recomputes
 * a ramping band's coefficients for each sample. The response for display is computed from the
 * settings themselves, not from the ramps.
 */
#include "engine/MasterEq.h"

#include <cmath>
#include <complex>
#include <utility>

namespace
{
constexpr float defaultBandFrequencies[MasterEq::numBands] = { 50.0f, 200.0f, 1000.0f, 5000.0f };

// Filters stay below this fraction of the rate, both in the audio and in the display.
constexpr float maxFrequencyFraction = 0.49f;

}

float MasterEq::getDefaultFrequency (int band) noexcept
{
    // A band outside the range gets 1000 Hz.
    return juce::isPositiveAndBelow (band, numBands) ? defaultBandFrequencies[band] : 1000.0f;
}

MasterEq::Settings::Settings()
{
    for (int b = 0; b < numBands; ++b)
    {
        setQ (b, 0.707f);
        setFrequency (b, getDefaultFrequency (b));
        setGainDb (b, 0.0f);
        setBypassed (b, false);
    }
}

MasterEq::MasterEq (const Settings& s)
    : settings (s)
{
    for (int b = 0; b < numBands; ++b)
    {
        // The ramps start on the settings' values with nothing to glide; the gain ramps hold
        // linear gain, not dB. No coefficients are installed until prepare, since the rate is not
        // known yet.
        qRamps[b].setCurrentAndTarget (getBandQ (b));
        freqRamps[b].setCurrentAndTarget (getBandFreq (b));
        gainRamps[b].setCurrentAndTarget (getBandGain (b));
    }
}

// The atomic rate is read and stored, since atomics cannot be copied.
MasterEq::MasterEq (const MasterEq& other)
    : settings (other.settings),
      sampleRate (other.sampleRate.load()),
      filters (other.filters),
      displayCoefficients (other.displayCoefficients)
{
    for (int b = 0; b < numBands; ++b)
    {
        qRamps[b] = other.qRamps[b];
        freqRamps[b] = other.freqRamps[b];
        gainRamps[b] = other.gainRamps[b];
    }
}

//==============================================================================
float MasterEq::dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

juce::IIRCoefficients MasterEq::makeCoefficients (int band, float rate, float hz, float q, float gainFactor) noexcept
{
    jassert (rate > 0.0f && q > 0.0f && gainFactor > 0.0f);

    // The frequency is held below 0.49 of the rate: at 44.1 kHz, a band set to 22 kHz runs at
    // 21609 Hz.
    const auto frequency = (double) juce::jmin (hz, maxFrequencyFraction * rate);

    switch (band)
    {
        case 0: return juce::IIRCoefficients::makeLowShelf (rate, frequency, q, gainFactor);
        case numBands - 1: return juce::IIRCoefficients::makeHighShelf (rate, frequency, q, gainFactor);
        default: return juce::IIRCoefficients::makePeakFilter (rate, frequency, q, gainFactor);
    }
}

void MasterEq::installCoefficients (int band, float hz, float q, float gainFactor) noexcept
{
    const auto coefficients = makeCoefficients (band, sampleRate.load(), hz, q, gainFactor);
    // Both channels get the same coefficients, while their states stay separate.
    filters[(size_t) (2 * band)].setCoefficients (coefficients);
    filters[(size_t) (2 * band + 1)].setCoefficients (coefficients);
}

void MasterEq::prepare (float newSampleRate)
{
    jassert (newSampleRate > 0.0f);

    if (! (newSampleRate > 0.0f))
        return;

    sampleRate.store (newSampleRate);

    for (int b = 0; b < numBands; ++b)
    {
        // Each getNext advances its ramp by one sample, or returns the target when no ramp is
        // running.
        const auto q = qRamps[b].getNext();
        const auto hz = freqRamps[b].getNext();
        installCoefficients (b, hz, q, gainRamps[b].getNext());
    }
}

void MasterEq::reset()
{
    const auto rate = sampleRate.load();

    for (int b = 0; b < numBands; ++b)
    {
        const auto hz = getBandFreq (b);
        // The frequency is clamped here as in updateSmoothing, so that the next block sees the
        // same target and does not start a glide.
        freqRamps[b].setCurrentAndTarget (rate > 0.0f ? juce::jmin (hz, maxFrequencyFraction * rate) : hz);
        qRamps[b].setCurrentAndTarget (getBandQ (b));
        gainRamps[b].setCurrentAndTarget (getBandGain (b));

        if (rate > 0.0f)
            installCoefficients (b, freqRamps[b].getTarget(), qRamps[b].getTarget(), gainRamps[b].getTarget());

        // The states are cleared after the new coefficients go in, so the chain restarts from rest
        // with no glide in progress.
        filters[(size_t) (2 * b)].reset();
        filters[(size_t) (2 * b + 1)].reset();
    }
}

void MasterEq::updateSmoothing()
{
    const auto maxFrequency = maxFrequencyFraction * sampleRate.load();

    const auto follow = [] (LinearRamp& ramp, float target) {
        // Only a changed target starts a ramp, so a glide in progress is not restarted every
        // block. A new target in mid-glide starts a fresh rampLength glide from the present value.
        if (target != ramp.getTarget())
            ramp.setTarget (target, rampLength);
    };

    for (int b = 0; b < numBands; ++b)
    {
        follow (freqRamps[b], juce::jmin (getBandFreq (b), maxFrequency));
        follow (qRamps[b], getBandQ (b));
        follow (gainRamps[b], getBandGain (b));
    }
}

bool MasterEq::isBandRamping (int band) const
{
    return qRamps[band].isRamping() || freqRamps[band].isRamping() || gainRamps[band].isRamping();
}

void MasterEq::updateBandCoefficients (int band)
{
    // A settled band keeps its coefficients, and its ramps are not advanced.
    if (! isBandRamping (band))
        return;

    const auto q = qRamps[band].getNext();
    const auto hz = freqRamps[band].getNext();
    installCoefficients (band, hz, q, gainRamps[band].getNext());
}

void MasterEq::processStereo (float* left, float* right, int numSamples)
{
    float* channels[] = { left, right };
    process (channels, 2, numSamples);
}

void MasterEq::processMono (float* data, int numSamples)
{
    // The right filters still follow the coefficients, ready for stereo.
    float* channels[] = { data };
    process (channels, 1, numSamples);
}

void MasterEq::process (float* const* channels, int numChannels, int numSamples)
{
    // Until prepare has given a rate, the audio passes untouched.
    if (! (sampleRate.load() > 0.0f))
        return;

    updateSmoothing();

    // Settled bands next to each other run together in one pass over the block;
    // a ramping band recomputes its coefficients for every sample on its own.
    BandFilter* settled[2 * numBands] {};
    int numSettled = 0;

    // The collected filters are stored channel by channel within each band, so the number of
    // stages is their count divided by numChannels.
    const auto runSettledBands = [&] {
        BandFilter::processCascade (settled, numSettled / numChannels, channels, numChannels, numSamples);
        numSettled = 0;
    };

    for (int b = 0; b < numBands; ++b)
    {
        if (isBandBypassed (b))
            continue;

        if (! isBandRamping (b))
        {
            // The left filter's flag stands for both channels, since both get their coefficients
            // together.
            if (filters[(size_t) (2 * b)].isActive())
                for (int ch = 0; ch < numChannels; ++ch)
                    settled[numSettled++] = &filters[(size_t) (2 * b + ch)];

            continue;
        }

        // Bands run in their order. With bands 0 and 1 settled, 2 ramping and 3 settled, the
        // cascade of 0 and 1 runs first, then band 2 sample by sample, then band 3 at the end.
        runSettledBands();

        for (int i = 0; i < numSamples; ++i)
        {
            // The coefficients change on every sample of the glide, and both channels read the
            // same ones.
            updateBandCoefficients (b);

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] = filters[(size_t) (2 * b + ch)].processSingleSampleRaw (channels[ch][i]);
        }
    }

    runSettledBands();
}

//==============================================================================
namespace
{
#if defined(__GNUC__)
// Left and right in two lanes of one vector register: the same float operations, lane by lane.
using StereoSample = float __attribute__ ((vector_size (16)));
#else
// Two lanes with the same operators as the vector type, for compilers without vector extensions.
struct StereoSample
{
    float lanes[2];

    float& operator[] (int i) noexcept { return lanes[i]; }
    float operator[] (int i) const noexcept { return lanes[i]; }

    friend StereoSample operator+ (StereoSample a, StereoSample b) noexcept { return { { a[0] + b[0], a[1] + b[1] } }; }
    friend StereoSample operator- (StereoSample a, StereoSample b) noexcept { return { { a[0] - b[0], a[1] - b[1] } }; }
    friend StereoSample operator* (StereoSample a, StereoSample b) noexcept { return { { a[0] * b[0], a[1] * b[1] } }; }
};
#endif

// One sample through one filter, computed as juce::IIRFilter::processSamples does.
template <typename Sample>
struct Biquad
{
    Sample c0, c1, c2, c3, c4, v1, v2;

    Sample process (Sample x) noexcept
    {
        // Transposed direct form II: c0 to c2 act on the input and c3 and c4 on the output,
        // matching the denominator 1 + c3·z⁻¹ + c4·z⁻² used for the response below.
        const auto out = c0 * x + v1;
        v1 = c1 * x - c3 * out + v2;
        v2 = c2 * x - c4 * out;
        return out;
    }
};

// The stages are addressed by compile-time indices only, so that their states can
// stay in registers and the recursions of all stages overlap.
template <typename Sample, typename Read, typename Write, size_t... stage>
void runCascade (Biquad<Sample>* stages, int numSamples, Read read, Write write, std::index_sequence<stage...>) noexcept
{
    // Copies the stages into a local array, so that the fold below applies stage 0, then stage 1
    // and so on to each sample.
    Biquad<Sample> f[sizeof...(stage)] { stages[stage]... };

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = read (i);
        ((x = f[stage].process (x)), ...);
        write (i, x);
    }

    ((stages[stage] = f[stage]), ...);
}

template <typename Sample, typename Read, typename Write>
void runCascade (Biquad<Sample>* stages, int numStages, int numSamples, Read read, Write write) noexcept
{
    // processCascade returns before a count of 0 reaches here; any count other than 1, 2 or 3 runs
    // four stages.
    switch (numStages)
    {
        case 1: runCascade (stages, numSamples, read, write, std::make_index_sequence<1>()); break;
        case 2: runCascade (stages, numSamples, read, write, std::make_index_sequence<2>()); break;
        case 3: runCascade (stages, numSamples, read, write, std::make_index_sequence<3>()); break;
        default: runCascade (stages, numSamples, read, write, std::make_index_sequence<4>()); break;
    }
}
}

void MasterEq::BandFilter::processCascade (BandFilter* const* filters, int numStages,
                                           float* const* channels, int numChannels, int numSamples) noexcept
{
    const auto numFilters = numStages * numChannels;
    jassert (numChannels == 1 || numChannels == 2);
    jassert (numStages <= numBands);

    if (numFilters == 0 || numSamples <= 0)
        return;

    // Every filter's lock is held for the whole pass and released in reverse order.
    for (int k = 0; k < numFilters; ++k)
        filters[k]->processLock.enter();

    const auto coefficient = [&] (int stage, int channel, int index) {
        return filters[stage * numChannels + channel]->coefficients.coefficients[index];
    };

    // Filters at rest given silence stay at rest and give silence: nothing to compute.
    const auto atRest = [&] {
        for (int k = 0; k < numFilters; ++k)
            if (filters[k]->v1 != 0.0f || filters[k]->v2 != 0.0f)
                return false;

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (channels[ch][i] != 0.0f)
                    return false;

        return true;
    };

    // Nothing is done then: the states stay zero, and the buffer already holds the silence the
    // filters would give.
    if (atRest())
    {
    }
    else if (numChannels == 2)
    {
        Biquad<StereoSample> stages[numBands];

        for (int s = 0; s < numStages; ++s)
        {
            // A stage's left and right filters fill lanes 0 and 1; with the vector type, the two
            // upper lanes stay 0 and are not used.
            const auto lanes = [&] (auto value) { return StereoSample { value (0), value (1) }; };

            stages[s] = { lanes ([&] (int ch) { return coefficient (s, ch, 0); }),
                          lanes ([&] (int ch) { return coefficient (s, ch, 1); }),
                          lanes ([&] (int ch) { return coefficient (s, ch, 2); }),
                          lanes ([&] (int ch) { return coefficient (s, ch, 3); }),
                          lanes ([&] (int ch) { return coefficient (s, ch, 4); }),
                          lanes ([&] (int ch) { return filters[2 * s + ch]->v1; }),
                          lanes ([&] (int ch) { return filters[2 * s + ch]->v2; }) };
        }

        auto* left = channels[0];
        auto* right = channels[1];

        runCascade (
            stages, numStages, numSamples,
            [=] (int i) { return StereoSample { left[i], right[i] }; },
            [=] (int i, StereoSample x) { left[i] = x[0]; right[i] = x[1]; });

        // The final states of the run go back through storeState, so the filters carry on from
        // them in the next block.
        for (int s = 0; s < numStages; ++s)
            for (int ch = 0; ch < 2; ++ch)
                filters[2 * s + ch]->storeState (stages[s].v1[ch], stages[s].v2[ch]);
    }
    else
    {
        Biquad<float> stages[numBands];

        for (int s = 0; s < numStages; ++s)
            stages[s] = { coefficient (s, 0, 0), coefficient (s, 0, 1), coefficient (s, 0, 2),
                          coefficient (s, 0, 3), coefficient (s, 0, 4), filters[s]->v1, filters[s]->v2 };

        auto* data = channels[0];

        runCascade (
            stages, numStages, numSamples,
            [=] (int i) { return data[i]; },
            [=] (int i, float x) { data[i] = x; });

        for (int s = 0; s < numStages; ++s)
            filters[s]->storeState (stages[s].v1, stages[s].v2);
    }

    for (int k = numFilters; --k >= 0;)
        filters[k]->processLock.exit();
}

void MasterEq::BandFilter::storeState (float newV1, float newV2) noexcept
{
    // as processSamples leaves its states
    JUCE_SNAP_TO_ZERO (newV1);
    JUCE_SNAP_TO_ZERO (newV2);
    // JUCE_SNAP_TO_ZERO sets values very close to 0 to exactly 0, so decaying states do not sink
    // into denormals.
    v1 = newV1;
    v2 = newV2;
}

//==============================================================================
float MasterEq::getBandQ (int band) const { return settings.getQ (band); }
float MasterEq::getBandFreq (int band) const { return settings.getFrequency (band); }
// Returned as a linear factor, the form that the ramps and makeCoefficients take: 6 dB gives about
// 1.995.
float MasterEq::getBandGain (int band) const { return dbToGain (settings.getGainDb (band)); }
bool MasterEq::isBandBypassed (int band) const { return settings.isBypassed (band); }

//==============================================================================
void MasterEq::computeDisplayCoefficients (int band)
{
    const auto rate = sampleRate.load();

    // Taken from the settings, not the ramps, so the display shows where a glide ends. With no
    // rate, the previous coefficients stay.
    if (rate > 0.0f)
        displayCoefficients[(size_t) band] = makeCoefficients (band, rate, getBandFreq (band), getBandQ (band), getBandGain (band));
}

double MasterEq::getBandPowerResponse (int band, float hz)
{
    const auto rate = (double) sampleRate.load();
    computeDisplayCoefficients (band);

    const auto& c = displayCoefficients[(size_t) band].coefficients;
    // z here is e^(−jω) with ω = 2π·hz / rate, standing for z⁻¹ in the transfer function; the
    // squared magnitude taken below is a power ratio.
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * (double) hz / rate);
    const auto numerator = (double) c[0] + (double) c[1] * z + (double) c[2] * z * z;
    const auto denominator = 1.0 + (double) c[3] * z + (double) c[4] * z * z;

    return std::norm (numerator / denominator);
}

float MasterEq::getBandResponseDb (int band, float hz)
{
    if (! (sampleRate.load() > 0.0f))
        return 0.0f;

    // A power ratio of 4 gives 10·log10 4 ≈ 6.02 dB.
    return (float) (10.0 * std::log10 (getBandPowerResponse (band, hz)));
}

float MasterEq::getResponseDb (float hz)
{
    if (! (sampleRate.load() > 0.0f))
        return 0.0f;

    auto power = 1.0;

    // The settings' own switches: the display follows a band switched off or on with no
    // audio running.
    for (int b = 0; b < numBands; ++b)
        if (! isBandBypassed (b))
            power *= getBandPowerResponse (b, hz);

    // Multiplying the powers adds the bands' dB. With every band bypassed, power stays 1 and the
    // result is 0 dB.
    return (float) (10.0 * std::log10 (power));
}

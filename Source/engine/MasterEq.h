#pragma once

#include "engine/LinearRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

/**
    The four-band equaliser of the output chain: band 1 a low shelf, bands 2
    and 3 peaks, band 4 a high shelf. It follows the values of a Settings
    object that its owner keeps (per band: Q, frequency, gain, bypass).

    The audio thread follows those values with linear ramps of 256 samples,
    recomputing a band's coefficients per sample only while it ramps. The
    message thread asks for the display response, which is computed from the
    present values into coefficients of its own.
    Bands are numbered 0 to 3 throughout.
*/
class MasterEq
{
public:
    static constexpr int numBands = 4;
    static constexpr int rampLength = 256;

    /** The frequency a band starts at, in Hz. */
    static float getDefaultFrequency (int band) noexcept;

    /**
        The values the equaliser follows, in their own units (Q, Hz, dB, bypassed).
        The owner writes them on any thread, the audio thread included; the equaliser
        reads them once per block and for the display. Outlives every equaliser that
        follows it.
    */
    class Settings
    {
    public:
        /** Q 0.707, the default frequencies, 0 dB, every band active. */
        Settings();

        void setQ (int band, float q) noexcept { bands[(size_t) band].q.store (q); }
        void setFrequency (int band, float hz) noexcept { bands[(size_t) band].hz.store (hz); }
        void setGainDb (int band, float db) noexcept { bands[(size_t) band].gainDb.store (db); }
        void setBypassed (int band, bool bypassed) noexcept { bands[(size_t) band].bypassed.store (bypassed); }

        float getQ (int band) const noexcept { return bands[(size_t) band].q.load(); }
        float getFrequency (int band) const noexcept { return bands[(size_t) band].hz.load(); }
        float getGainDb (int band) const noexcept { return bands[(size_t) band].gainDb.load(); }
        bool isBypassed (int band) const noexcept { return bands[(size_t) band].bypassed.load(); }

    private:
        struct Band
        {
            std::atomic<float> q, hz, gainDb;
            std::atomic<bool> bypassed;
        };

        std::array<Band, numBands> bands;

        JUCE_DECLARE_NON_COPYABLE (Settings)
    };

    explicit MasterEq (const Settings& settings);

    /** A copy for the offline renderer: it follows the same settings. */
    MasterEq (const MasterEq& other);
    MasterEq& operator= (const MasterEq&) = delete;

    //==============================================================================
    /** Stores the rate and gives every band's filters coefficients for it. */
    void prepare (float newSampleRate);
    /** The rate of the last prepare(), 0 before. Any thread. */
    float getSampleRate() const noexcept { return sampleRate.load(); }

    /** Clears every band's filter state and ends its ramps at the settings' present values.
        Only while no block is being processed. */
    void reset();

    /** In place. Audio passes untouched until prepare() has been called. */
    void processStereo (float* left, float* right, int numSamples);
    void processMono (float* data, int numSamples);

    /** Starts the ramps of every band whose settings moved; once per block. */
    void updateSmoothing();
    /** One ramp step of a band and its new coefficients (nothing when it is settled). */
    void updateBandCoefficients (int band);
    bool isBandRamping (int band) const;

    //==============================================================================
    const Settings& getSettings() const noexcept { return settings; }

    float getBandQ (int band) const;
    float getBandFreq (int band) const;
    /** The band's gain as a linear factor. */
    float getBandGain (int band) const;
    bool isBandBypassed (int band) const;

    //==============================================================================
    /** The display: the response of the settings' present values, in dB (0 before prepare()). */
    void computeDisplayCoefficients (int band);
    float getBandResponseDb (int band, float hz);
    /** All bands that are not bypassed. */
    float getResponseDb (float hz);

private:
    /** A juce::IIRFilter that can run in one pass with the filters after it: the same
        arithmetic as processSamples, with the independent recursions interleaved. */
    class BandFilter : public juce::IIRFilter
    {
    public:
        BandFilter() = default;
        BandFilter (const BandFilter&) = default;

        /** Runs numStages filters in series on each channel; filters[stage * numChannels + channel]. */
        static void processCascade (BandFilter* const* filters, int numStages,
                                    float* const* channels, int numChannels, int numSamples) noexcept;

        bool isActive() const noexcept { return active; }

    private:
        void storeState (float newV1, float newV2) noexcept;
    };

    void process (float* const* channels, int numChannels, int numSamples);
    static juce::IIRCoefficients makeCoefficients (int band, float rate, float hz, float q, float gainFactor) noexcept;
    static float dbToGain (float db) noexcept;
    double getBandPowerResponse (int band, float hz);
    void installCoefficients (int band, float hz, float q, float gainFactor) noexcept;

    const Settings& settings;
    std::atomic<float> sampleRate { 0.0f };

    LinearRamp qRamps[numBands], freqRamps[numBands], gainRamps[numBands];

    std::array<BandFilter, 2 * numBands> filters;
    std::array<juce::IIRCoefficients, numBands> displayCoefficients;
};

#pragma once

#include "engine/LinearRamp.h"
#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"

#include <array>
#include <atomic>

/**
    The four-band equaliser of the output chain: band 1 a low shelf, bands 2
    and 3 peaks, band 4 a high shelf. It creates the plug-in's first 16 host
    parameters (per band: Q, frequency, gain, bypass).

    The audio thread follows the parameters with linear ramps of 256 samples,
    recomputing a band's coefficients per sample only while it ramps. The
    message thread sets the parameters and asks for the display response,
    which is computed from the parameters into coefficients of its own.
    Bands are numbered 0 to 3 throughout.
*/
class MasterEq
{
public:
    static constexpr int numBands = 4;
    static constexpr int rampLength = 256;

    MasterEq (juce::AudioProcessor& processor, juce::UndoManager* undoManager);

    /** A copy for the offline renderer: it shares this one's parameter objects. */
    MasterEq (const MasterEq& other);
    MasterEq& operator= (const MasterEq&) = delete;

    //==============================================================================
    /** Stores the rate and gives every band's filters coefficients for it. */
    void prepare (float newSampleRate);

    /** Clears every band's filter state and ends its ramps at the parameters' present values.
        Only while no block is being processed. */
    void reset();

    /** In place. Audio passes untouched until prepare() has been called. */
    void processStereo (float* left, float* right, int numSamples);
    void processMono (float* data, int numSamples);

    /** Starts the ramps of every band whose parameters moved; once per block. */
    void updateSmoothing();
    /** One ramp step of a band and its new coefficients (nothing when it is settled). */
    void updateBandCoefficients (int band);
    bool isBandRamping (int band) const;

    //==============================================================================
    FloatParameter* getQParameter (int band) const;
    FloatParameter* getFreqParameter (int band) const;
    FloatParameter* getGainParameter (int band) const;
    BoolParameter* getBypassParameter (int band) const;

    float getBandQ (int band) const;
    float getBandFreq (int band) const;
    /** The band's gain as a linear factor. */
    float getBandGain (int band) const;
    bool isBandBypassed (int band) const;

    /** Undoable setters; values are kept within the parameters' ranges. */
    void setBandQ (int band, float q);
    void setBandFreq (int band, float hz);
    void setBandGain (int band, float linearFactor);
    void setBandBypassed (int band, bool shouldBeBypassed);

    /** Every band's gain back to 0 dB. */
    void resetGains();

    //==============================================================================
    /** The display: the response of the parameters' present values, in dB (0 before prepare()). */
    void computeDisplayCoefficients (int band);
    float getBandResponseDb (int band, float hz);
    /** All bands that were active in the last processed block. */
    float getResponseDb (float hz);

    //==============================================================================
    /** The ".eq" document: four "filter" children with "q", "f", "g" (linear) and "bypass". */
    std::unique_ptr<juce::XmlElement> writeToXml (const juce::String& tagName) const;
    /** Sets up to four bands from an element's children, one undo transaction per band.
        A missing or non-finite value leaves the band's present one; others are kept within range. */
    void loadFromXml (const juce::XmlElement* element);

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

        bool isActive() const noexcept      { return active; }

    private:
        void storeState (float newV1, float newV2) noexcept;
    };

    void process (float* const* channels, int numChannels, int numSamples);
    static juce::IIRCoefficients makeCoefficients (int band, float rate, float hz, float q, float gainFactor) noexcept;
    static float dbToGain (float db) noexcept;
    double getBandPowerResponse (int band, float hz);
    void installCoefficients (int band, float hz, float q, float gainFactor) noexcept;
    void setRealValueInRange (PluginParameter& parameter, float realValue);

    std::atomic<float> sampleRate { 0.0f };
    juce::UndoManager* undoManager = nullptr;

    FloatParameter* qParameters[numBands] {};
    FloatParameter* freqParameters[numBands] {};
    FloatParameter* gainParameters[numBands] {};
    BoolParameter* bypassParameters[numBands] {};

    LinearRamp qRamps[numBands], freqRamps[numBands], gainRamps[numBands];
    std::atomic<bool> bypassFlags[numBands] {};

    std::array<BandFilter, 2 * numBands> filters;
    std::array<juce::IIRCoefficients, numBands> displayCoefficients;
};

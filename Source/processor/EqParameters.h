#pragma once

#include "engine/MasterEq.h"
#include "presets/EqFile.h"
#include "parameters/ProductParameters.h"

/**
    The equaliser as the host and the editor see it: its 16 host parameters
    (created by ProductParameters), the settings the engine's equaliser follows,
    kept equal to them, and undoable changes for the editor and the files.

    Threads: a parameter change reaches the settings on the thread that makes it
    (the audio thread included: one atomic store per value). The setters, the
    files and the display on the message thread, or where the owner's undo
    manager may be used.
*/
class EqParameters : private PluginParameter::Listener
{
public:
    static constexpr int numBands = MasterEq::numBands;

    /** Sets the settings from the parameters and keeps them so; display is the live
        equaliser, whose response the editor draws. Each outlives this object. */
    EqParameters (const ProductParameters& parameters, MasterEq::Settings& settings,
                  MasterEq& display, juce::UndoManager* undoManager);
    ~EqParameters() override;

    //==============================================================================
    /** Null for a band out of range. */
    FloatParameter* getQParameter (int band) const;
    FloatParameter* getFreqParameter (int band) const;
    FloatParameter* getGainParameter (int band) const;
    BoolParameter* getBypassParameter (int band) const;

    float getBandQ (int band) const;
    float getBandFreq (int band) const;
    /** The band's gain as a linear factor. */
    float getBandGain (int band) const;
    bool isBandBypassed (int band) const;

    /** Undoable setters; values are kept within the parameters' ranges, NaN changes nothing. */
    void setBandQ (int band, float q);
    void setBandFreq (int band, float hz);
    /** A factor of 0 or below stands for the quietest setting. */
    void setBandGain (int band, float linearFactor);
    void setBandBypassed (int band, bool shouldBeBypassed);

    /** Every band's gain back to 0 dB. */
    void resetGains();

    //==============================================================================
    /** Every band's present values, as an ".eq" file holds them. */
    EqFile::Bands getBands() const;

    /** Sets the bands given (as read from an ".eq" file), one undo transaction per band;
        a NaN value leaves the band's present one. */
    void setBands (const std::array<std::optional<EqFile::Band>, numBands>& bands);

    //==============================================================================
    /** The live equaliser's display response, in dB (0 before it is prepared). */
    float getBandResponseDb (int band, float hz) { return display.getBandResponseDb (band, hz); }
    float getResponseDb (float hz) { return display.getResponseDb (hz); }
    /** The rate the display response is computed at: a change of it changes the curve. */
    float getDisplaySampleRate() const noexcept { return display.getSampleRate(); }

private:
    void parameterValueChanged (PluginParameter* parameter, double realValue, double normalisedValue) override;
    void copyToSettings (int band);
    void setRealValueInRange (PluginParameter& parameter, float realValue);

    FloatParameter* qParameters[numBands] {};
    FloatParameter* freqParameters[numBands] {};
    FloatParameter* gainParameters[numBands] {};
    BoolParameter* bypassParameters[numBands] {};

    MasterEq::Settings& settings;
    MasterEq& display;
    juce::UndoManager* const undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqParameters)
};

/*
 * Keeps the engine's equaliser settings equal to the equaliser's host parameters, and gives the
 * editor and the preset files undoable ways to change those parameters. The constructor takes four
 * parameters per band (Q, frequency, gain in dB, bypass) from ProductParameters, copies them into
 * the settings and then listens to each one. From then on, every change arrives in
 * parameterValueChanged, which finds the band and stores the fresh value into the settings. The
 * setters only change parameters: they clamp the value and go through the undo manager. Gain is
 * held in dB but read and set here as a linear factor.
 */
#include "processor/EqParameters.h"

#include <cmath>

EqParameters::EqParameters (const ProductParameters& parameters, MasterEq::Settings& s,
                            MasterEq& displayEq, juce::UndoManager* um)
    : settings (s), display (displayEq), undoManager (um)
{
    for (int b = 0; b < numBands; ++b)
    {
        qParameters[b] = parameters.eqQ[b];
        freqParameters[b] = parameters.eqFreq[b];
        gainParameters[b] = parameters.eqGain[b];
        bypassParameters[b] = parameters.eqBypass[b];

        // The settings start equal to the parameters before listening begins.
        copyToSettings (b);

        for (auto* p : { (PluginParameter*) qParameters[b], (PluginParameter*) freqParameters[b],
                         (PluginParameter*) gainParameters[b], (PluginParameter*) bypassParameters[b] })
            p->addListener (this);
    }
}

EqParameters::~EqParameters()
{
    for (int b = 0; b < numBands; ++b)
        for (auto* p : { (PluginParameter*) qParameters[b], (PluginParameter*) freqParameters[b],
                         (PluginParameter*) gainParameters[b], (PluginParameter*) bypassParameters[b] })
            p->removeListener (this);
}

void EqParameters::copyToSettings (int band)
{
    settings.setQ (band, qParameters[band]->getRealValue());
    settings.setFrequency (band, freqParameters[band]->getRealValue());
    settings.setGainDb (band, gainParameters[band]->getRealValue());
    settings.setBypassed (band, bypassParameters[band]->isOn());
}

namespace
{
/** Stores the source's value, then looks again until the value stored is the one the
        source holds: of two threads setting a parameter at once, the one storing last sees
        the parameter's final value. Only atomic loads and stores. */
template <typename Read, typename Store>
void storeUntilSettled (Read read, Store store)
{
    // Example: read gives 0.5, which is stored; another thread sets 0.7, so the second read gives
    // 0.7, which is stored; a third read gives 0.7 and the loop ends.
    for (auto value = read();;)
    {
        store (value);
        const auto again = read();

        if (again == value)
            return;

        value = again;
    }
}
}

// The values passed in are ignored: the value is read again from the parameter inside
// storeUntilSettled.
void EqParameters::parameterValueChanged (PluginParameter* parameter, double, double)
{
    // On whichever thread set the parameter, the audio thread included.
    for (int b = 0; b < numBands; ++b)
    {
        if (parameter == qParameters[b])
            storeUntilSettled ([&] { return qParameters[b]->getRealValue(); }, [&] (float v) { settings.setQ (b, v); });
        else if (parameter == freqParameters[b])
            storeUntilSettled ([&] { return freqParameters[b]->getRealValue(); }, [&] (float v) { settings.setFrequency (b, v); });
        else if (parameter == gainParameters[b])
            storeUntilSettled ([&] { return gainParameters[b]->getRealValue(); }, [&] (float v) { settings.setGainDb (b, v); });
        else if (parameter == bypassParameters[b])
            storeUntilSettled ([&] { return bypassParameters[b]->isOn(); }, [&] (bool v) { settings.setBypassed (b, v); });
        else
            continue;

        // A parameter is in at most one slot, so the scan stops at the first match; a parameter
        // that matches no slot changes nothing.
        return;
    }
}

//==============================================================================
FloatParameter* EqParameters::getQParameter (int band) const { return juce::isPositiveAndBelow (band, numBands) ? qParameters[band] : nullptr; }
// Example: band -1 or band numBands gives nullptr.
FloatParameter* EqParameters::getFreqParameter (int band) const { return juce::isPositiveAndBelow (band, numBands) ? freqParameters[band] : nullptr; }
FloatParameter* EqParameters::getGainParameter (int band) const { return juce::isPositiveAndBelow (band, numBands) ? gainParameters[band] : nullptr; }
BoolParameter* EqParameters::getBypassParameter (int band) const { return juce::isPositiveAndBelow (band, numBands) ? bypassParameters[band] : nullptr; }

// These getters do not check the band: it must be within 0 to numBands - 1.
float EqParameters::getBandQ (int band) const { return qParameters[band]->getRealValue(); }
float EqParameters::getBandFreq (int band) const { return freqParameters[band]->getRealValue(); }
// dB to a linear factor: -6 dB gives 10^(-0.3), about 0.501, and 0 dB gives 1.
float EqParameters::getBandGain (int band) const { return std::pow (10.0f, gainParameters[band]->getRealValue() / 20.0f); }
bool EqParameters::isBandBypassed (int band) const { return bypassParameters[band]->isOn(); }

void EqParameters::setRealValueInRange (PluginParameter& parameter, float realValue)
{
    // A NaN would pass through jlimit unchanged, because every comparison with it is false.
    if (std::isnan (realValue))
        return;

    parameter.setRealValueUndoable (juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), realValue), undoManager);
}

void EqParameters::setBandQ (int band, float q) { setRealValueInRange (*qParameters[band], q); }
void EqParameters::setBandFreq (int band, float hz) { setRealValueInRange (*freqParameters[band], hz); }

void EqParameters::setBandGain (int band, float linearFactor)
{
    if (std::isnan (linearFactor))
        return;

    // A factor of 0 or below has no level in dB: it stands for the quietest setting.
    auto& parameter = *gainParameters[band];
    // Example: 0.5 gives 20·log10(0.5), about -6.02 dB; 10 gives 20 dB, which is then clamped to
    // the range; 0 gives the minimum.
    setRealValueInRange (parameter, linearFactor > 0.0f ? 20.0f * std::log10 (linearFactor) : parameter.getMinimum());
}

void EqParameters::setBandBypassed (int band, bool shouldBeBypassed)
{
    // Bypass is set as a normalised value, 1 for on and 0 for off.
    bypassParameters[band]->setValueUndoable (shouldBeBypassed ? 1.0f : 0.0f, undoManager);
}

void EqParameters::resetGains()
{
    for (auto* gain : gainParameters)
        gain->setValueUndoable (gain->convertTo0to1 (0.0f), undoManager);
}

//==============================================================================
EqFile::Bands EqParameters::getBands() const
{
    EqFile::Bands bands;

    for (int b = 0; b < numBands; ++b)
        bands[(size_t) b] = { getBandQ (b), getBandFreq (b), getBandGain (b), isBandBypassed (b) };

    return bands;
}

void EqParameters::setBands (const std::array<std::optional<EqFile::Band>, numBands>& bands)
{
    for (int b = 0; b < numBands; ++b)
    {
        const auto& band = bands[(size_t) b];

        // An empty band leaves that band as it is and opens no transaction.
        if (! band.has_value())
            continue;

        // Each band's four changes share one transaction, so one undo reverts the whole band.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        // The setters skip NaN, so a NaN field keeps the present value.
        setBandQ (b, band->q);
        setBandFreq (b, band->hz);
        setBandGain (b, band->gain);
        setBandBypassed (b, band->bypassed);
    }
}

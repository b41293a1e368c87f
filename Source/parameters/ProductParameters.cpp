/*
 * Builds every host parameter in one fixed sequence of add calls. Each call goes through
 * createFor, so the processor owns the parameter and gives it the next host index, which makes the
 * call order the host order. Texts, automation flags and decimals are set right after each
 * parameter is made. The static asserts tie the band and node counts to the engine's.
 */
#include "parameters/ProductParameters.h"
#include "engine/MasterEq.h"
#include "engine/ThudEnvelope.h"

// Compile-time checks that the pointer arrays here are as long as the engine's band and node
// counts.
static_assert (ProductParameters::numEqBands == MasterEq::numBands);
static_assert (ProductParameters::numEnvelopeNodes == ThudEnvelope::numNodeParameters);

namespace
{
// Maps texts to consecutive whole values from 0: { "off", "on" } gives 0 "off" and 1 "on".
void setTexts (PluginParameter* p, std::initializer_list<const char*> texts)
{
    int value = 0;

    for (auto* text : texts)
        p->setTextForValue (value++, text);
}

void setOffOnTexts (PluginParameter* p) { setTexts (p, { "off", "on" }); }
}

template <typename Param, typename... Args>
Param* ProductParameters::add (Args&&... args)
{
    return PluginParameter::createFor<Param> (processor, std::forward<Args> (args)...);
}

const juce::StringArray& ProductParameters::getRenderKeyNames()
{
    // Built once, on the first call, as a function-local static.
    static const juce::StringArray names = [] {
        static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        juce::StringArray result;

        for (int v = 0; v <= 120; ++v)
        {
            // Value v names note v + 15, with octave note / 12 - 2. For example, v 45 is note 60,
            // "C" in octave 3, so "C3"; v 0 gives "D#-1" and v 120 gives "D#9".
            const auto note = v + 15;
            result.add (juce::String (noteNames[note % 12]) + juce::String (note / 12 - 2));
        }

        return result;
    }();

    return names;
}

juce::String ProductParameters::getEnvelopeName (int envelope)
{
    switch (envelope)
    {
        case 0: return "subPitch";
        case 1: return "subAmp";
        // Envelopes 2 to 4 become "clickAmp1" to "clickAmp3".
        default: return "clickAmp" + juce::String (envelope - 1);
    }
}

ProductParameters::ProductParameters (juce::AudioProcessor& p)
    : processor (p)
{
    // Each band gets four parameters, in the order Q, frequency, gain and bypass, so band b takes
    // host indices 4b to 4b + 3. Ids read "filter1Q", "filter1Freq" and so on.
    for (int b = 0; b < numEqBands; ++b)
    {
        const auto id = "filter" + juce::String (b + 1);
        const auto name = "Filter " + juce::String (b + 1);

        eqQ[b] = add<FloatParameter> (id + "Q", name + " Q", 0.1f, 25.0f, 0.707f);
        eqFreq[b] = add<FloatParameter> (id + "Freq", name + " Freq", 20.0f, 24000.0f, MasterEq::getDefaultFrequency (b), "Hz");
        eqGain[b] = add<FloatParameter> (id + "Gain", name + " Gain", -25.0f, 25.0f, 0.0f, "dB");
        eqBypass[b] = add<BoolParameter> (id + "Bypass", name + " Bypass", false);
        // Value 0 shows "active" and 1 shows "bypassed".
        setTexts (eqBypass[b], { "active", "bypassed" });
    }

    gate = add<BoolParameter> ("gate", "Gate", false);

    for (int k = 0; k < numClickLayers; ++k)
        clickKeytrack[k] = add<BoolParameter> ("click" + juce::String (k) + "Keytrack", "Click " + juce::String (k + 1) + " Keytrack", false);

    subKeytrack = add<BoolParameter> ("subKeytrack", "Sub Keytrack", false);
    limiterActive = add<BoolParameter> ("limiterActive", "Limiter on/off", false);
    setOffOnTexts (limiterActive);
    threshold = add<FloatParameter> ("threshold", "Limiter Threshold", -60.0f, 0.0f, 0.0f);
    // A maximum of 2 gives three values, 0 to 2, each with a text on the next line.
    limiterReleaseTime = add<IntParameter> ("limiterReleaseTime", "Limiter Release Time", 2, 0);
    setTexts (limiterReleaseTime, { "fast", "medium", "slow" });
    limiterLookahead = add<IntParameter> ("limiterLookahead", "Limiter Lookahead", 2, 0);
    setTexts (limiterLookahead, { "high", "medium", "none" });
    curveAlgo = add<IntParameter> ("curveAlgo", "Curve Algo", 1, 0);
    setTexts (curveAlgo, { "new", "legacy" });
    // Host automation is switched off for curveAlgo.
    curveAlgo->setAutomatable (false);
    outGain = add<FloatParameter> ("outGain", "Output Gain", -61.0f, 0.0f, 0.0f, "dB");
    // The text map is keyed by whole values, so the bottom of the range, -61, is the value shown
    // as "-inf".
    outGain->setTextForValue (-61, "-inf");
    velocitySensitivity = add<FloatParameter> ("velocitySensitivity", "Velocity Sensitivity", 0.0f, 100.0f, 0.0f, "%");
    velocitySensitivity->clearDecimals();
    // Values 0 to 120 each get a key name; the default 9 names note 24, "C0".
    rendererKey = add<IntParameter> ("rendererKey", "Render Key", 120, 9);

    const auto& keyNames = getRenderKeyNames();

    for (int v = 0; v < keyNames.size(); ++v)
        rendererKey->setTextForValue (v, keyNames[v]);

    rendererVelocity = add<IntParameter> ("rendererVelocity", "Render Velocity", 127, 100);

    // Each of the three click layers gets nine parameters in the order below. Ids such as
    // "pitchClick0" count from 0, while names count from 1.
    for (int k = 0; k < numClickLayers; ++k)
    {
        const auto id = juce::String (k);
        const auto name = "Click " + juce::String (k + 1) + " ";

        pitchClick[k] = add<FloatParameter> ("pitchClick" + id, name + "Pitch", -12.0f, 12.0f, 0.0f, "st");
        gainClick[k] = add<FloatParameter> ("gainClick" + id, name + "Gain", -60.0f, 15.0f, 0.0f, "dB");
        panClick[k] = add<FloatParameter> ("panClick" + id, name + "Pan", -50.0f, 50.0f, 0.0f);
        startClick[k] = add<FloatParameter> ("startClick" + id, name + "Start", 0.0f, 100.0f, 0.0f, "%");
        lengthClick[k] = add<FloatParameter> ("lengthClick" + id, name + "Length", 0.0f, 100.0f, 100.0f, "%");
        toneClick[k] = add<FloatParameter> ("toneClick" + id, name + "LP/HP", 0.0f, 1.0f, 0.5f);
        muteClick[k] = add<BoolParameter> ("muteClick" + id, name + "Mute", false);
        soloClick[k] = add<BoolParameter> ("soloClick" + id, name + "Solo", false);
        phaseClick[k] = add<BoolParameter> ("phaseClick" + id, name + "Phase", false);
    }

    subPitch = add<FloatParameter> ("subPitch", "Sub Pitch", -12.0f, 12.0f, 0.0f, "st");
    subHarmoMaster = add<FloatParameter> ("subHarmoMaster", "Sub Harmonics", 0.0f, 1.0f, 0.0f);
    subHarmoLock = add<BoolParameter> ("subHarmoLock", "Sub Harm Lock", false);
    subGain = add<FloatParameter> ("subGain", "Sub Gain", -60.0f, 15.0f, 0.0f, "dB");
    subPan = add<FloatParameter> ("subPan", "Sub Pan", -50.0f, 50.0f, 0.0f);
    maxEnvTime = add<FloatParameter> ("maxEnvTime", "Max Time", 50.0f, 3000.0f, 3000.0f, "ms");
    maxEnvTime->clearDecimals();
    maxEnvTime->setSkewForCentre (500.0f);

    // Only the first partial defaults to 1 and the rest to 0. Names read "Sub Harm 01" to "Sub
    // Harm 08".
    for (int k = 0; k < numPartials; ++k)
        subHarmo[k] = add<FloatParameter> ("subHarmo" + juce::String (k), "Sub Harm 0" + juce::String (k + 1),
                                           0.0f, 1.0f, k == 0 ? 1.0f : 0.0f);

    // Ratio defaults run 1, 2, up to 8, one per partial.
    for (int k = 0; k < numPartials; ++k)
        subFreqRatio[k] = add<FloatParameter> ("subFreqRatio" + juce::String (k), "Sub Freq Ratio 0" + juce::String (k + 1),
                                               1.0f, 100.0f, (float) (k + 1));

    muteSub = add<BoolParameter> ("muteSub", "Sub Mute", false);
    soloSub = add<BoolParameter> ("soloSub", "Sub Solo", false);
    invertPhaseSub = add<BoolParameter> ("invertPhaseSub", "Sub Phase", false);
    maxEnvPitch = add<FloatParameter> ("maxEnvPitch", "Max Pitch", 50.0f, 20000.0f, 20000.0f, "Hz");
    dist = add<FloatParameter> ("dist", "Dist Amount", 0.0f, 100.0f, 0.0f, "%");
    distTone = add<FloatParameter> ("distTone", "Dist LP/HP", -0.5f, 0.5f, 0.0f);
    distMix = add<FloatParameter> ("distMix", "Dist Mix", 0.0f, 100.0f, 50.0f, "%");
    clickDistoBypass = add<BoolParameter> ("clickDistoBypass", "Click Dist bypass", false);
    subDistoBypass = add<BoolParameter> ("subDistoBypass", "Sub Dist bypass", false);
    // Four values, 0 to 3, with one text each.
    distAlgo = add<IntParameter> ("distAlgo", "Dist Type", 3, 0);
    setTexts (distAlgo, { "CLIP", "TUBE", "WAVE", "TAPE" });
    driveAmount = add<FloatParameter> ("driveAmount", "Drive Amount", 0.0f, 100.0f, 0.0f, "%");
    compressorOnOff = add<BoolParameter> ("compressorOnOff", "Comp on/off", false);
    setOffOnTexts (compressorOnOff);
    compThreshold = add<FloatParameter> ("compThreshold", "Comp Threshold", -40.0f, 0.0f, 0.0f, "dB");
    compRatio = add<FloatParameter> ("compRatio", "Comp Ratio", 1.0f, 20.0f, 1.0f, ": 1");
    compAttack = add<FloatParameter> ("compAttack", "Comp Attack", 0.1f, 500.0f, 1.0f, "ms");
    compAttack->setSkewForCentre (100.0f);
    compRelease = add<FloatParameter> ("compRelease", "Comp Release", 100.0f, 4000.0f, 200.0f, "ms");
    compMakeup = add<FloatParameter> ("compMakeup", "Comp MakeUp", 0.0f, 40.0f, 0.0f, "dB");
    slider = add<BoolParameter> ("slider", "Slide", false);
    portaTime = add<FloatParameter> ("portaTime", "Porta Time", 0.0f, 1000.0f, 0.0f, "ms");
    eqOnOff = add<BoolParameter> ("eqOnOff", "EQ on/off", true);
    setOffOnTexts (eqOnOff);
    distoOnOff = add<BoolParameter> ("distoOnOff", "Dist on/off", true);
    setOffOnTexts (distoOnOff);

    // Each of the five envelopes gets an X then a Y per node. Envelope e, node i (from 0) takes X
    // at host index 100 + 16e + 2i and Y just after it, so the last Y lands on 179.
    for (int e = 0; e < numEnvelopes; ++e)
    {
        const auto envelope = getEnvelopeName (e);

        for (int i = 0; i < numEnvelopeNodes; ++i)
        {
            const auto node = "node" + juce::String (i + 1);
            // Node 1 starts at X 0, and every later node at X 1.
            const auto xDefault = i == 0 ? 0.0f : 1.0f;

            // Ids join without separators, e.g. "subPitchnode1X", while names read "subPitch node1
            // X".
            envelopeNodeX[e][i] = add<FloatParameter> (envelope + node + "X", envelope + " " + node + " X", 0.0f, 1.0f, xDefault);
            envelopeNodeY[e][i] = add<FloatParameter> (envelope + node + "Y", envelope + " " + node + " Y", 0.0f, 1.0f, 0.0f);
        }

        // The first node's X is kept out of host automation.
        envelopeNodeX[e][0]->setAutomatable (false);
    }
}

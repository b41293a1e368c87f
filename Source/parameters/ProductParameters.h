#pragma once

#include "parameters/BoolParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"

/**
    Every host parameter of the product, created and registered in host order,
    with pointers the processor, the editor and the files read: the equaliser's
    16 (host indices 0..15, per band Q, frequency, gain and bypass), the product's
    own 84 (16..99) and the envelopes' node parameters (100..179, per envelope X
    then Y for nodes 1..8).
*/
struct ProductParameters
{
    static constexpr int numEqBands = 4;
    static constexpr int numClickLayers = 3;
    static constexpr int numPartials = 8;
    static constexpr int numEnvelopes = 5;
    static constexpr int numEnvelopeNodes = 8;

    /** Creates every parameter and registers it with the processor at once. */
    explicit ProductParameters (juce::AudioProcessor& processor);

    /** The 121 names of "rendererKey": value v stands for MIDI note v + 15 ("C3" is note 60). */
    static const juce::StringArray& getRenderKeyNames();

    /** The envelopes in host order: "subPitch", "subAmp", "clickAmp1" to "clickAmp3". */
    static juce::String getEnvelopeName (int envelope);

    FloatParameter* eqQ[numEqBands] {};
    FloatParameter* eqFreq[numEqBands] {};
    FloatParameter* eqGain[numEqBands] {};
    BoolParameter* eqBypass[numEqBands] {};

    BoolParameter* gate = nullptr;
    BoolParameter* clickKeytrack[numClickLayers] {};
    BoolParameter* subKeytrack = nullptr;
    BoolParameter* limiterActive = nullptr;
    FloatParameter* threshold = nullptr;
    IntParameter* limiterReleaseTime = nullptr;
    IntParameter* limiterLookahead = nullptr;
    IntParameter* curveAlgo = nullptr;
    FloatParameter* outGain = nullptr;
    FloatParameter* velocitySensitivity = nullptr;
    IntParameter* rendererKey = nullptr;
    IntParameter* rendererVelocity = nullptr;

    FloatParameter* pitchClick[numClickLayers] {};
    FloatParameter* gainClick[numClickLayers] {};
    FloatParameter* panClick[numClickLayers] {};
    FloatParameter* startClick[numClickLayers] {};
    FloatParameter* lengthClick[numClickLayers] {};
    FloatParameter* toneClick[numClickLayers] {};
    BoolParameter* muteClick[numClickLayers] {};
    BoolParameter* soloClick[numClickLayers] {};
    BoolParameter* phaseClick[numClickLayers] {};

    FloatParameter* subPitch = nullptr;
    FloatParameter* subHarmoMaster = nullptr;
    BoolParameter* subHarmoLock = nullptr;
    FloatParameter* subGain = nullptr;
    FloatParameter* subPan = nullptr;
    FloatParameter* maxEnvTime = nullptr;
    FloatParameter* subHarmo[numPartials] {};
    FloatParameter* subFreqRatio[numPartials] {};
    BoolParameter* muteSub = nullptr;
    BoolParameter* soloSub = nullptr;
    BoolParameter* invertPhaseSub = nullptr;
    FloatParameter* maxEnvPitch = nullptr;
    FloatParameter* dist = nullptr;
    FloatParameter* distTone = nullptr;
    FloatParameter* distMix = nullptr;
    BoolParameter* clickDistoBypass = nullptr;
    BoolParameter* subDistoBypass = nullptr;
    IntParameter* distAlgo = nullptr;
    FloatParameter* driveAmount = nullptr;
    BoolParameter* compressorOnOff = nullptr;
    FloatParameter* compThreshold = nullptr;
    FloatParameter* compRatio = nullptr;
    FloatParameter* compAttack = nullptr;
    FloatParameter* compRelease = nullptr;
    FloatParameter* compMakeup = nullptr;
    BoolParameter* slider = nullptr;
    FloatParameter* portaTime = nullptr;
    BoolParameter* eqOnOff = nullptr;
    BoolParameter* distoOnOff = nullptr;

    FloatParameter* envelopeNodeX[numEnvelopes][numEnvelopeNodes] {};
    FloatParameter* envelopeNodeY[numEnvelopes][numEnvelopeNodes] {};

private:
    template <typename Param, typename... Args>
    Param* add (Args&&... args);

    juce::AudioProcessor& processor;
};

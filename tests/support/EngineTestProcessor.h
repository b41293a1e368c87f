#pragma once

#include "ParameterOwnerProcessor.h"     // by its own folder: the benchmarks include this file too
#include "engine/LevelCapture.h"
#include "engine/ThudEnvelope.h"
#include "engine/ThudVoice.h"
#include "parameters/FloatParameter.h"

namespace thud::test
{
/**
    A parameter-owning processor with what the voices of a ThudSynth read: the
    velocity sensitivity, the five envelopes and the layer level captures
    (sub, then clicks 1 to 3). Header-only, so that the benchmarks can use it too.
*/
class EngineTestProcessor : public ParameterOwnerProcessor
{
public:
    EngineTestProcessor()
    {
        auto parameter = std::make_unique<FloatParameter> ("velocitySensitivity", "Velocity Sensitivity", 0.0f, 100.0f, 0.0f, "%");
        velocitySensitivity = parameter.get();
        addParameter (parameter.release());

        subPitch = std::make_unique<ThudEnvelope> (*this, "subPitch");
        subAmp = std::make_unique<ThudEnvelope> (*this, "subAmp");

        for (int i = 0; i < 3; ++i)
            clickAmp[i] = std::make_unique<ThudEnvelope> (*this, "clickAmp" + juce::String (i + 1));
    }

    ThudVoice::Context makeVoiceContext()
    {
        ThudVoice::Context context;
        context.velocitySensitivity = velocitySensitivity;
        context.subPitchEnvelope = subPitch.get();
        context.subAmpEnvelope = subAmp.get();
        context.subCapture = &captures[0];

        for (int i = 0; i < 3; ++i)
        {
            context.clickAmpEnvelopes[i] = clickAmp[i].get();
            context.clickCaptures[i] = &captures[1 + i];
        }

        return context;
    }

    FloatParameter* velocitySensitivity = nullptr;
    std::unique_ptr<ThudEnvelope> subPitch, subAmp, clickAmp[3];
    LevelCapture captures[4];
};
}

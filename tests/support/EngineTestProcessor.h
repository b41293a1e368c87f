#pragma once

#include "ParameterOwnerProcessor.h"     // by its own folder: the benchmarks include this file too
#include "engine/BackgroundWorker.h"
#include "engine/LevelCapture.h"
#include "engine/ThudEnvelope.h"
#include "engine/ThudVoice.h"
#include "processor/FloatParameter.h"

namespace thud::test
{
/**
    A parameter-owning processor with what the voices of a ThudSynth read: the
    velocity sensitivity, the five envelopes and the layer level captures
    (sub, then clicks 1 to 3), and the worker that renders the envelopes and
    loads click files. Header-only, so that the benchmarks can use it too.
*/
class EngineTestProcessor : public ParameterOwnerProcessor
{
public:
    EngineTestProcessor()
    {
        auto parameter = std::make_unique<FloatParameter> ("velocitySensitivity", "Velocity Sensitivity", 0.0f, 100.0f, 0.0f, "%");
        velocitySensitivity = parameter.get();
        addParameter (parameter.release());

        subPitch = std::make_unique<ThudEnvelope> (worker, *this, "subPitch");
        subAmp = std::make_unique<ThudEnvelope> (worker, *this, "subAmp");

        for (int i = 0; i < 3; ++i)
            clickAmp[i] = std::make_unique<ThudEnvelope> (worker, *this, "clickAmp" + juce::String (i + 1));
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

    BackgroundWorker worker;   // before what posts to it, so that it outlives them
    FloatParameter* velocitySensitivity = nullptr;
    std::unique_ptr<ThudEnvelope> subPitch, subAmp, clickAmp[3];
    LevelCapture captures[4];
};
}

#pragma once

#include "ParameterOwnerProcessor.h"   // by its own folder: the benchmarks include this file too
#include "engine/BackgroundWorker.h"
#include "engine/LevelCapture.h"
#include "engine/ThudEnvelope.h"
#include "engine/ThudVoice.h"

namespace thud::test
{
/**
    A processor with what the voices of a ThudSynth read: the velocity
    sensitivity (normalised), the five envelopes and the layer level captures
    (sub, then clicks 1 to 3), and the worker that renders the envelopes and
    loads click files. Header-only, so that the benchmarks can use it too.
*/
class EngineTestProcessor : public ParameterOwnerProcessor
{
public:
    EngineTestProcessor()
    {
        subPitch = std::make_unique<ThudEnvelope> (worker, "subPitch");
        subAmp = std::make_unique<ThudEnvelope> (worker, "subAmp");

        for (int i = 0; i < 3; ++i)
            clickAmp[i] = std::make_unique<ThudEnvelope> (worker, "clickAmp" + juce::String (i + 1));
    }

    ThudVoice::Context makeVoiceContext()
    {
        ThudVoice::Context context;
        context.velocitySensitivity = &velocitySensitivity;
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
    std::atomic<float> velocitySensitivity { 0.0f };
    std::unique_ptr<ThudEnvelope> subPitch, subAmp, clickAmp[3];
    LevelCapture captures[4];
};
}

#pragma once

#include "engine/LevelCapture.h"
#include "engine/ThudEnvelope.h"
#include "engine/ThudVoice.h"
#include "processor/FloatParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace thud::test
{
/**
    A bare processor that owns what the voices of a ThudSynth read: the
    velocity sensitivity, the five envelopes and the layer level captures
    (sub, then clicks 1 to 3). Header-only, so that the benchmarks can use it too.
*/
class EngineTestProcessor : public juce::AudioProcessor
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

    //==============================================================================
    const juce::String getName() const override                    { return "EngineTestProcessor"; }
    void prepareToPlay (double, int) override                       {}
    void releaseResources() override                                {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                    { return 0.0; }
    bool acceptsMidi() const override                               { return true; }
    bool producesMidi() const override                              { return false; }
    juce::AudioProcessorEditor* createEditor() override             { return nullptr; }
    bool hasEditor() const override                                 { return false; }
    int getNumPrograms() override                                   { return 1; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}
    void getStateInformation (juce::MemoryBlock&) override          {}
    void setStateInformation (const void*, int) override            {}

    FloatParameter* velocitySensitivity = nullptr;
    std::unique_ptr<ThudEnvelope> subPitch, subAmp, clickAmp[3];
    LevelCapture captures[4];
};
}

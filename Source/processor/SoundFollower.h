#pragma once

#include "engine/ThudEnvelope.h"
#include "engine/ThudSynth.h"
#include "parameters/ProductParameters.h"

#include <atomic>

/**
    Keeps the sound the voices play equal to the parameters that set it, as they
    change: the click layers' settings, the sub (shape, gain, pan, keytrack), the
    layers' mute and solo, the time and pitch ranges, the synthesiser's switches
    and the envelopes' curve algorithm.

    Nothing of the sound waits for audio blocks: a Standalone app without an audio
    device never prepares the processor nor calls its callback, a host may open the
    editor long before it prepares the plug-in, and one may stop processing while
    its window stays open. What reads the sound between blocks (the click and sub
    displays, the offline renderer) sees every change at once.

    Threads: write() and the parameters' listeners run on whichever thread sets a
    value, the audio thread included (the audio callback also calls write() every
    block). They never wait: a call that finds another one writing leaves the
    writing to it, which writes once more before it returns, so the last value set
    always lands. No allocation, lock or message: atomics and the engine's own
    flags only. Construct and destroy it where the processor is built and
    destroyed, while no value is being set; the parameters, the synthesiser and the
    envelopes must outlive it.
*/
class SoundFollower : private PluginParameter::Listener
{
public:
    static constexpr int numEnvelopes = ProductParameters::numEnvelopes;

    /** Writes the sound once and follows the parameters from then on. */
    SoundFollower (const ProductParameters& parameters, ThudSynth& synth, ThudEnvelope* const (&envelopes)[numEnvelopes]);
    ~SoundFollower() override;

    /** Writes the sound from the parameters' present values. */
    void write() noexcept;

private:
    void parameterValueChanged (PluginParameter*, double realValue, double normalisedValue) override;
    void writeSound() noexcept;

    const ProductParameters& parameters;
    ThudSynth& synth;
    ThudEnvelope* envelopes[numEnvelopes] {};
    juce::Array<PluginParameter*> followed;

    // Writes asked for since the writing one started; the thread that raised it from 0 writes.
    std::atomic<int> requests { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFollower)
};

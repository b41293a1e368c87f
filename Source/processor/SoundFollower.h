#pragma once

#include "engine/ThudEnvelope.h"
#include "engine/ThudSynth.h"
#include "engine/MessageThreadPoller.h"
#include "parameters/ProductParameters.h"

#include <atomic>

/**
    Keeps the sound the voices play equal to the parameters that set it, as they
    change: the click layers' settings, the sub (shape, gain, pan, keytrack), the
    layers' mute and solo, the time and pitch ranges, the synthesiser's switches
    and the envelopes' curve algorithm.

    The sound has one writer at a time. While audio runs (the processor is prepared,
    its resources not released, and its last block began less than audioWindowMs or
    four blocks' time ago), the audio thread writes it, itself, once at the start of
    every block, from the parameters' present values: a value set before the block
    is in it, and no other thread writes it meanwhile, so none can put back a value it
    read before the block. A value set on another thread then only waits for the next
    block. When no audio runs (a Standalone app without an audio device never calls the
    callback, a host may open the editor long before it prepares the plug-in, or stop
    its blocks while the window stays open), the thread that sets a value writes it at
    once, as the click and sub displays and the offline renderer read the sound between
    blocks; a value set while audio ran and that no block took up since is written by
    the message thread once audio has stopped.

    Threads: blockStarting() and writeForBlock() on the audio thread, in that order,
    every block; audioStopped() where the host releases the resources (never during a
    block). request() and the parameters' listeners on any thread: they never wait;
    with no audio running, a call that finds another thread writing leaves the writing
    to it, which writes once more before it returns, so the last value set lands. No
    allocation, lock or message: atomics and the engine's own flags only. Construct and
    destroy it where the processor is built and destroyed, while no value is being set;
    the parameters, the synthesiser and the envelopes must outlive it.
*/
class SoundFollower : private PluginParameter::Listener,
                      private MessageThreadPoller::Client
{
public:
    static constexpr int numEnvelopes = ProductParameters::numEnvelopes;

    /** How long audio counts as running after a block began, unless four blocks last longer. */
    static constexpr int audioWindowMs = 250;

    /** Writes the sound once and follows the parameters from then on. */
    SoundFollower (const ProductParameters& parameters, ThudSynth& synth, ThudEnvelope* const (&envelopes)[numEnvelopes]);
    ~SoundFollower() override;

    /** Audio thread, first thing in a block of numSamples at sampleRate: audio runs from now on,
        so values set during the block (by MIDI learn, say) wait for writeForBlock(). */
    void blockStarting (int numSamples, double sampleRate) noexcept;

    /** Audio thread, once per block after blockStarting() and anything the block sets: writes the
        sound from the parameters' present values. */
    void writeForBlock() noexcept;

    /** The host released the audio resources: no block runs until the next blockStarting(). */
    void audioStopped() noexcept;

    /** Any thread but a block's: writes the sound now when no audio runs, else leaves it to the
        next block. */
    void request() noexcept;

    /** True while the audio thread is the sound's writer. Any thread. */
    bool isAudioRunning() const noexcept;

    /** How many times the sound has been written, by any thread. */
    int getWriteCount() const noexcept { return writes.load(); }

private:
    void parameterValueChanged (PluginParameter*, double realValue, double normalisedValue) override;
    void deliverPendingNotifications() override;
    void writeSound() noexcept;
    static juce::int64 nowNs() noexcept;

    const ProductParameters& parameters;
    ThudSynth& synth;
    ThudEnvelope* envelopes[numEnvelopes] {};
    juce::Array<PluginParameter*> followed;

    // Writes asked for by other threads since the writing one started; the thread that
    // raised it from 0 writes.
    std::atomic<int> requests { 0 };
    // Until when (steady clock, ns) audio counts as running; 0 when it does not.
    std::atomic<juce::int64> audioUntilNs { 0 };
    // A value set while audio ran that no block has taken up yet.
    std::atomic<bool> leftToAudio { false };
    std::atomic<int> writes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFollower)
};

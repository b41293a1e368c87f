#pragma once

#include "processor/Thud2AudioProcessor.h"

/**
    Plays hits of a processor's current sound as a host would: 48 kHz, blocks
    of 512 samples, through processBlock and the whole output chain.

    Used by the factory generator (to level and check its presets) and by the
    tests of the library. Call from the message thread or a worker thread
    while the message thread runs, never from the audio thread: it waits for
    the background worker (click files, envelope tables).
*/
struct FactoryHitRenderer
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    /** Loads a preset file through the processor's preset manager and waits until
        its samples and envelope tables are in place; false when that fails. */
    static bool loadPreset (Thud2AudioProcessor& processor, const juce::File& presetFile);

    /** Waits until the click samples are loaded and every envelope table shows the
        current nodes; false after a time-out. */
    static bool waitForSound (Thud2AudioProcessor& processor);

    /** Prepares the processor, lets its ramps settle, and renders one note from the
        buffer's first sample for the hit's length (the "maxEnvTime" plus 100 ms,
        whole blocks, at most 3 s). */
    static juce::AudioBuffer<float> render (Thud2AudioProcessor& processor, int note, int velocity);
};

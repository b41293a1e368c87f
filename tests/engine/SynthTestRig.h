#pragma once

#include "engine/ThudSynth.h"
#include "support/EngineTestProcessor.h"

#include <vector>

namespace thud::test
{
/**
    A ThudSynth on a bare processor, rendered block by block the way the audio
    callback does it.

    The sub starts with partial 0 at level 1 so that a note is audible.
*/
class SynthTestRig : public EngineTestProcessor
{
public:
    SynthTestRig();
    ~SynthTestRig() override;

    struct Event
    {
        int samplePosition;
        juce::MidiMessage message;
    };

    struct Recording
    {
        juce::AudioBuffer<float> sub, click;
        double sampleRate = 0.0;
    };

    void prepare (double sampleRate, int blockSize);

    /** Renders numSamples in blocks of the prepared size; each event is played in its block. */
    Recording render (int numSamples, const std::vector<Event>& events = {});

    /** Sets an envelope to a straight line and waits until its table holds it; false on time-out. */
    static bool setLine (ThudEnvelope& envelope, float yStart, float yEnd);
    /** Waits until the envelope's table holds a straight line (the default one is 0.5 down to 0). */
    static bool waitForLine (ThudEnvelope& envelope, float yStart, float yEnd);

    /** Loads a generated stereo WAV into a click layer and waits for it. */
    bool loadClick (int layer, const juce::AudioBuffer<float>& content, double fileRate);

    int countActiveVoices() const;
    ThudVoice* getActiveVoice (int which = 0) const;

    ThudSynth& synth() { return *thudSynth; }
    ThudSound& sound() { return thudSynth->getSound(); }
    LevelCapture& clickCapture (int i) { return captures[1 + i]; }

    static juce::MidiMessage on (int note, juce::uint8 velocity = 100) { return juce::MidiMessage::noteOn (1, note, velocity); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

private:
    std::unique_ptr<ThudSynth> thudSynth;
    int blockSize = 256;
    double rate = 48000.0;
};

//==============================================================================
/** Writes the content as a 32-bit float WAV file; false when it cannot be written. */
bool writeTestWav (const juce::File& file, const juce::AudioBuffer<float>& content, double fileRate);

/** Mean frequency between the first and the last rising zero crossing in [from, to). */
double measureFrequency (const float* samples, int from, int to, double sampleRate);

/** The rising zero crossings in [from, to), interpolated between samples. */
std::vector<double> risingZeroCrossings (const float* samples, int from, int to);

/** Index of the last sample whose magnitude exceeds the threshold, -1 if none. */
int lastSampleAbove (const float* samples, int numSamples, float threshold);

/** True when every sample is finite. */
bool allFinite (const juce::AudioBuffer<float>& buffer);
}

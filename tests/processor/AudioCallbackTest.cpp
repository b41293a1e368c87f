/*
 * Exercises the processor's audio callback: silence before preparation and in bypass, input audio
 * never reaching the output, optional stages leaving the output bit-identical when off, latency
 * reported on the message thread, mono summing and mono layouts, block-size independence, and a
 * MIDI buffer emptied by every block. PreparedProcessor builds a processor, waits until both sub
 * envelope tables read 0.5 at index 0, prepares it, then renders a note in fixed blocks into one
 * buffer. Parameters are set in real units through set() before rendering. peak() and identical()
 * compare the rendered buffers.
 */
#include <gtest/gtest.h>

#include "engine/AudioThreadMarker.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/AudioThreadWrites.h"
#include "support/TestEnvironment.h"

using thud::test::AudioThreadWrites;
using thud::test::TestEnvironment;

namespace
{
/** A processor prepared at a given rate, its envelope tables rendered. */
struct PreparedProcessor
{
    // The bus layout is chosen before the table wait and prepareToPlay, so preparation sees the
    // final channel count; the defaults give a stereo processor at 44100 Hz with 256-sample
    // blocks.
    explicit PreparedProcessor (double rate = 44100.0, int block = 256, int outputs = 2)
        : blockSize (block)
    {
        // Only the mono case touches the layout: input disabled and one output channel;
        // EXPECT_TRUE fails the test if the processor refuses that layout.
        if (outputs == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (layout));
        }

        // Polls until the first entry of both the sub pitch and sub amp envelope tables is within
        // 1e-6 of 0.5, so every rendered case starts from tables in that state.
        EXPECT_TRUE (TestEnvironment::waitUntil ([this] {
            for (auto* e : { &processor.getSubPitchEnvelope(), &processor.getSubAmpEnvelope() })
                if (std::abs (e->getTable()[0] - 0.5f) > 1.0e-6f)
                    return false;

            return true;
        }));

        processor.prepareToPlay (rate, block);
    }

    // Maps a real-world value to the parameter's 0..1 range with its own conversion before setting
    // it, e.g. -61 for output gain or 1 for an on/off switch.
    void set (PluginParameter* p, float real) { p->setValue (p->convertTo0to1 (real)); }

    /** Renders numSamples in blocks of the given size, a note at the first sample. */
    juce::AudioBuffer<float> render (int numSamples, int block = -1, int note = 36, int channels = 2)
    {
        // A negative block means the prepared size; with 256, render (1000) runs blocks of 256,
        // 256, 256 and 232, the last clipped by jmin below.
        block = block < 0 ? blockSize : block;
        juce::AudioBuffer<float> result (channels, numSamples);
        result.clear();

        for (int start = 0; start < numSamples; start += block)
        {
            const auto n = juce::jmin (block, numSamples - start);
            juce::AudioBuffer<float> buffer (channels, n);
            buffer.clear();
            juce::MidiBuffer midi;

            // The note, at velocity 127, goes only into the first block at sample 0; a negative
            // note renders with no MIDI at all, as the latency test does.
            if (start == 0 && note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

            // Each block's buffer was cleared first, so the processor always sees silent input.
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < channels; ++ch)
                result.copyFrom (ch, start, buffer, ch, 0, n);
        }

        // The message thread reports what the blocks changed (the latency).
        TestEnvironment::flushMessageThread();
        // Holds every block copied to its start offset, channels by numSamples.
        return result;
    }

    // processor is declared before params, so the reference is taken from an already constructed
    // processor; reordering these members would break that.
    Thud2AudioProcessor processor;
    const ProductParameters& params { processor.getProductParameters() };
    int blockSize;
};

// Largest absolute sample over all channels from index start on; 0 for an empty buffer or a start
// past the end.
float peak (const juce::AudioBuffer<float>& b, int start = 0)
{
    float result = 0.0f;

    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = start; i < b.getNumSamples(); ++i)
            result = std::max (result, std::abs (b.getSample (ch, i)));

    return result;
}

// Compares raw bytes, which is stricter than ==: 0.0f and -0.0f count as different, and two
// identical NaN bit patterns count as equal.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
}

// Seeded noise in [-1, 1) fills the input and no note is sent, so any nonzero output sample would
// have to come from the input.
TEST (AudioCallback, InputAudioNeverReachesTheOutput)
{
    PreparedProcessor p;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (7);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    juce::MidiBuffer midi;
    p.processor.processBlock (buffer, midi);
    EXPECT_EQ (peak (buffer), 0.0f);
}

// processBlock empties the MIDI buffer (checked in the last test), so only the first of the four
// blocks actually carries the note.
TEST (AudioCallback, SilentBeforeTheFirstPrepare)
{
    Thud2AudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);

    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        EXPECT_EQ (peak (buffer), 0.0f);
    }

    EXPECT_FALSE (processor.isPrepared());
}

TEST (AudioCallback, DefaultSoundPlaysAndFadesIn)
{
    PreparedProcessor p;
    // One second at 44100 Hz, long enough for the note to rise above 0.05.
    const auto out = p.render (44100);
    EXPECT_GT (peak (out), 0.05f);
    EXPECT_LE (peak (out), 1.0f);

    // The output-gain ramp starts at 0: the first sample is silent.
    EXPECT_EQ (out.getSample (0, 0), 0.0f);

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}

TEST (AudioCallback, OutputGainAtMinusInfinityIsExactSilence)
{
    PreparedProcessor p;
    // -61 dB is taken as minus infinity; the check starts at sample 256, so only audio after the
    // first block must be exact zeros.
    p.set (p.params.outGain, -61.0f);
    const auto out = p.render (8192);
    EXPECT_EQ (peak (out, 256), 0.0f);
}

TEST (AudioCallback, StageSwitches)
{
    // The reference runs no optional stage: distortion (on by default) and the equaliser off.
    const auto plain = [] (PreparedProcessor& p) { p.set (p.params.distoOnOff, 0); p.set (p.params.eqOnOff, 0); };
    // Rendered with distortion and the equaliser switched off by plain, so each case differs from
    // it by one stage at most.
    PreparedProcessor reference;
    plain (reference);
    const auto clean = reference.render (8192);

    // Each case turns a stage on or off with a setting that changes the sound when the stage runs.
    const struct Case
    {
        const char* name;
        std::function<void (PreparedProcessor&)> setUp;
        bool equalsClean;
    } cases[] = {
        { "distortion off", [] (auto& p) { p.set (p.params.dist, 100); p.set (p.params.distMix, 100); }, true },
        { "distortion on, both bypassed", [] (auto& p) { p.set (p.params.dist, 100); p.set (p.params.distMix, 100); p.set (p.params.distoOnOff, 1);
                                                         // With distortion on but both the sub and click
                                                         // paths bypassed, the heavy settings must leave the
                                                         // output untouched.
                                                         p.set (p.params.subDistoBypass, 1); p.set (p.params.clickDistoBypass, 1); }, true },
        { "distortion on, click bypassed", [] (auto& p) { p.set (p.params.dist, 100); p.set (p.params.distMix, 100); p.set (p.params.distoOnOff, 1);
                                                          // Bypassing only the click leaves the sub distorted,
                                                          // so the output must differ.
                                                          p.set (p.params.clickDistoBypass, 1); }, false },
        { "compressor off", [] (auto& p) { p.set (p.params.compThreshold, -40); p.set (p.params.compRatio, 20); p.set (p.params.compMakeup, 20); }, true },
        { "compressor on", [] (auto& p) { p.set (p.params.compThreshold, -40); p.set (p.params.compRatio, 20); p.set (p.params.compressorOnOff, 1); }, false },
        { "equaliser off", [] (auto& p) { p.set (p.processor.getEq().getGainParameter (0), 12); }, true },
        { "equaliser on", [] (auto& p) { p.set (p.processor.getEq().getGainParameter (0), 12); p.set (p.params.eqOnOff, 1); }, false },
        { "limiter off", [] (auto& p) { p.set (p.params.threshold, -30); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor per case, so no parameter from one case carries into the next.
        PreparedProcessor p;
        plain (p);
        c.setUp (p);
        EXPECT_EQ (identical (p.render (8192), clean), c.equalsClean);
    }
}

// The compressor input captures stay at 0 while it is off, yet the output capture still moves, so
// the difference lies in the compressor path and not in rendering.
TEST (AudioCallback, CompressorCapturesOnlyWhenOn)
{
    PreparedProcessor off;
    off.render (4096);
    EXPECT_EQ (off.processor.getLevelCapture (Thud2AudioProcessor::compInputLeft).getLevel(), 0.0f);
    EXPECT_GT (off.processor.getLevelCapture (Thud2AudioProcessor::outputLeft).getLevel(), 0.0f);

    PreparedProcessor on;
    on.set (on.params.compressorOnOff, 1);
    on.render (4096);
    EXPECT_GT (on.processor.getLevelCapture (Thud2AudioProcessor::compInputLeft).getLevel(), 0.0f);
    EXPECT_GT (on.processor.getLevelCapture (Thud2AudioProcessor::compInputRight).getLevel(), 0.0f);
}

TEST (AudioCallback, LatencyFollowsTheLimiterThroughTheMessageThread)
{
    // The host hears of a new latency on the message thread, never on the audio thread.
    struct LatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
            {
                ++changes;
                // ANDed across calls, so a single change reported off the message thread makes the
                // flag false for good.
                allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            }
        }

        std::atomic<int> changes { 0 };
        std::atomic<bool> allOnMessageThread { true };
    };

    const struct
    {
        double rate;
        int lookahead;
        // 220 and 240 are both 5 ms at their rates and 110 and 120 are 2.5 ms (44100 × 0.0025 =
        // 110.25, truncated); lookahead 2 adds no latency.
        int latency;
    } cases[] = {
        { 44100.0, 0, 220 },
        { 48000.0, 0, 240 },
        { 44100.0, 1, 110 },
        { 48000.0, 1, 120 },
        { 44100.0, 2, 0 },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " " + juce::String (c.lookahead));
        PreparedProcessor p (c.rate);
        LatencyListener host;
        p.processor.addListener (&host);
        // No latency is reported before the limiter is active.
        EXPECT_EQ (p.processor.getLatencySamples(), 0);

        p.set (p.params.limiterLookahead, (float) c.lookahead);
        p.set (p.params.limiterActive, 1);
        // One silent block with no note; render then flushes the message thread, where the new
        // latency is reported.
        p.render (256, 256, -1);
        EXPECT_EQ (p.processor.getLatencySamples(), c.latency);

        p.set (p.params.limiterActive, 0);
        p.render (256, 256, -1);
        EXPECT_EQ (p.processor.getLatencySamples(), 0);

        p.processor.removeListener (&host);
        // One change when the limiter turns on and one when it turns off, and none at all when the
        // latency stays 0.
        EXPECT_EQ (host.changes.load(), c.latency != 0 ? 2 : 0);
        EXPECT_TRUE (host.allOnMessageThread.load());
    }
}

TEST (AudioCallback, MonoSumAndMonoOutput)
{
    PreparedProcessor p;
    p.set (p.params.subPan, -50);
    // The sub is panned left, yet with stereo processing off both channels must match exactly for
    // every sample.
    p.processor.setProcessingStereo (false);
    const auto summed = p.render (4096);
    EXPECT_GT (peak (summed), 0.01f);

    for (int i = 0; i < summed.getNumSamples(); ++i)
        ASSERT_EQ (summed.getSample (0, i), summed.getSample (1, i));

    // A one-output processor must still render with the compressor and limiter on.
    PreparedProcessor mono (44100.0, 256, 1);
    EXPECT_EQ (mono.processor.getTotalNumOutputChannels(), 1);
    mono.set (mono.params.compressorOnOff, 1);
    mono.set (mono.params.limiterActive, 1);
    const auto out = mono.render (4096, 256, 36, 1);
    EXPECT_GT (peak (out), 0.01f);
    // Even with one output channel, the outputRight capture is expected to receive a level.
    EXPECT_GT (mono.processor.getLevelCapture (Thud2AudioProcessor::outputRight).getLevel(), 0.0f);
}

TEST (AudioCallback, AnyBlockSizeRendersTheSameAudio)
{
    PreparedProcessor reference (44100.0, 256);
    reference.set (reference.params.limiterActive, 1);
    reference.set (reference.params.compressorOnOff, 1);
    // 6144 samples, a whole number of blocks for each size below.
    const auto expected = reference.render (3 * 256 * 8);

    // Blocks of 1, of the prepared size and of three times it (cut into pieces inside).
    for (int block : { 1, 256, 768 })
    {
        SCOPED_TRACE (block);
        PreparedProcessor p (44100.0, 256);
        p.set (p.params.limiterActive, 1);
        p.set (p.params.compressorOnOff, 1);
        // Blocks of 768 exceed the prepared 256; every split must still give the same bytes as
        // 256-sample blocks.
        EXPECT_TRUE (identical (p.render (3 * 256 * 8, block), expected));
    }
}

TEST (AudioCallback, AnEmptyBlockLeavesNoTrace)
{
    PreparedProcessor reference;
    const auto expected = reference.render (2048);

    // A block without samples, even one carrying a note, changes nothing that follows.
    PreparedProcessor p;
    juce::AudioBuffer<float> none (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    // The note sits in a block of zero samples.
    p.processor.processBlock (none, midi);

    EXPECT_TRUE (midi.isEmpty()) << "nothing is sent on";
    EXPECT_FALSE (p.processor.getSynth().hasHeldNotes());
    // Matches a fresh processor's render, so the empty block left no voice and no state behind.
    EXPECT_TRUE (identical (p.render (2048), expected));
}

TEST (AudioCallback, BypassIsSilentAndKeepsTheLatency)
{
    PreparedProcessor p;
    p.set (p.params.limiterActive, 1);
    p.render (256);
    const auto latency = p.processor.getLatencySamples();

    juce::AudioBuffer<float> buffer (2, 256);
    // A lone 0.5 at sample 3 must be cleared by the bypassed callback, which also leaves the
    // latency unchanged.
    buffer.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
    p.processor.processBlockBypassed (buffer, midi);

    EXPECT_EQ (peak (buffer), 0.0f);
    EXPECT_EQ (p.processor.getLatencySamples(), latency);
}

// The instrument makes no MIDI: whichever way a block goes, the buffer the wrapper
// hands on to the host (LV2's output port) is empty afterwards and keeps its memory,
// and the synthesiser has taken the notes of a block it plays.
TEST (AudioCallback, TheMidiBufferIsEmptyAfterEveryBlock)
{
    // plays is true only for a prepared, non-bypassed block with samples.
    const struct
    {
        const char* name;
        bool prepared, bypassed;
        int samples;
        bool plays;
    } cases[] = {
        { "an ordinary block", true, false, 256, true },
        { "a block larger than announced, cut into pieces", true, false, 1000, true },
        { "a block without samples", true, false, 0, false },
        { "a block before the first prepare", false, false, 256, false },
        { "a bypassed block", true, true, 256, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<PreparedProcessor> prepared;
        std::unique_ptr<Thud2AudioProcessor> unprepared;

        if (c.prepared)
            prepared = std::make_unique<PreparedProcessor> (44100.0, 256);
        else
            unprepared = std::make_unique<Thud2AudioProcessor>();

        auto& processor = c.prepared ? prepared->processor : *unprepared;
        juce::AudioBuffer<float> buffer (2, c.samples);
        buffer.clear();

        juce::MidiBuffer midi;
        // Reserves room before the events are added; afterwards the buffer must be empty while
        // keeping that memory.
        midi.ensureSize (4096);
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 1);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 10000), 2);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01 };
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 3);
        // The second note falls on the block's last sample, or on sample 0 for the empty block.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), juce::jmax (0, c.samples - 1));

        // The write count is reset here and checked after a callback made inside the
        // AudioThreadMarker scope; it must still be 0.
        AudioThreadWrites::reset();
        {
            const AudioThreadMarker::Scope audio;

            if (c.bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
        }

        EXPECT_TRUE (midi.isEmpty()) << midi.getNumEvents() << " events sent on";
        EXPECT_EQ (AudioThreadWrites::count(), 0);
        EXPECT_EQ (processor.getSynth().hasHeldNotes(), c.plays) << "what the synthesiser took";
    }
}

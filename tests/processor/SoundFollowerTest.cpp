#include <gtest/gtest.h>

#include "engine/AudioThreadMarker.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/AudioThreadWrites.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

using thud::test::AudioThreadWrites;
using thud::test::onMessageThread;
using thud::test::TestEnvironment;

namespace
{
enum class SetOn
{
    message,
    host,
    audio
};

/** Sets a parameter's real value on the given thread, the audio thread marked as such. */
void setOnThread (SetOn thread, PluginParameter& parameter, float real)
{
    const auto set = [&] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (real)); };

    if (thread == SetOn::message)
    {
        onMessageThread (set);
        return;
    }

    std::thread other ([&] {
        std::optional<AudioThreadMarker::Scope> marker;
        if (thread == SetOn::audio)
            marker.emplace();
        set();
    });
    other.join();
}
}

// The sound follows its parameters with no audio running: a Standalone app without an
// audio device never prepares the processor nor calls its audio callback, yet the click
// and sub displays and the offline renderer read the sound. Whichever thread sets a value
// (the message thread, a host's thread, the audio thread for MIDI learn), the sound has it
// at once, and the audio thread posts nothing for it.
TEST (SoundFollower, TheSoundFollowsItsParametersWithoutAudio)
{
    Thud2AudioProcessor processor;
    auto& params = processor.getProductParameters();
    auto& synth = processor.getSynth();
    auto& sound = synth.getSound();
    const auto& sub = sound.getSub();
    const auto& click = *processor.getClick (1);
    ASSERT_FALSE (processor.isPrepared());

    // As built: the parameters' defaults, a single partial at full level, the click layers
    // set from their parameters (a layer's own default start is its last frame).
    for (int k = 0; k < ProductParameters::numPartials; ++k)
    {
        EXPECT_EQ (sub.getPartialLevel (k), k == 0 ? 1.0f : 0.0f) << k;
        EXPECT_NEAR (sub.getPartialRatio (k), (float) (k + 1), 1.0e-4f) << k;
    }
    EXPECT_NEAR (sub.getLengthMs(), params.maxEnvTime->getRealValue(), 1.0e-3f);
    EXPECT_EQ (click.getStart(), params.startClick[1]->getValue());

    const auto on = [] (bool b) { return b ? 1.0f : 0.0f; };
    const struct
    {
        const char* what;
        SetOn thread;
        PluginParameter* parameter;
        float value;
        std::function<float()> read;
        float expected;
    } cases[] = {
        { "a partial's level", SetOn::host, params.subHarmo[0], 0.6f, [&] { return sub.getPartialLevel (0); }, 0.6f },
        { "the harmonics master", SetOn::message, params.subHarmoMaster, 0.5f, [&] { return sub.getPartialLevel (2); }, 0.0f },
        { "a harmonic, scaled by the master", SetOn::host, params.subHarmo[2], 0.8f, [&] { return sub.getPartialLevel (2); }, 0.4f },
        { "a ratio", SetOn::audio, params.subFreqRatio[3], 2.5f, [&] { return sub.getPartialRatio (3); }, 2.5f },
        { "the tune", SetOn::message, params.subPitch, -5.0f, [&] { return sub.getTune(); }, -5.0f },
        { "the length", SetOn::audio, params.maxEnvTime, 700.0f, [&] { return sub.getLengthMs(); }, 700.0f },
        { "a click's length, from the same time", SetOn::audio, params.maxEnvTime, 800.0f, [&] { return click.getLengthMs(); }, 800.0f },
        { "the sub's gain", SetOn::host, params.subGain, -6.0f, [&] { return sub.getGain(); }, 0.501187f },
        { "the sub's phase, as a negative gain", SetOn::message, params.invertPhaseSub, 1.0f, [&] { return sub.getGain(); }, -0.501187f },
        { "a click's start", SetOn::message, params.startClick[1], 25.0f, [&] { return click.getStart(); }, 0.25f },
        { "a click's length fraction", SetOn::host, params.lengthClick[1], 50.0f, [&] { return click.getLengthFraction(); }, 0.5f },
        { "a click's pitch, as a factor", SetOn::audio, params.pitchClick[1], 12.0f, [&] { return click.getPitch(); }, 2.0f },
        { "a click's gain", SetOn::message, params.gainClick[1], -12.0f, [&] { return click.getGain(); }, 0.251189f },
        { "a click's gain at the quietest", SetOn::host, params.gainClick[1], -60.0f, [&] { return click.getGain(); }, 0.0f },
        { "a click's phase", SetOn::message, params.phaseClick[1], 1.0f, [&] { return on (click.getPhaseInvert()); }, 1.0f },
        { "a click's tone", SetOn::audio, params.toneClick[1], 0.75f, [&] { return click.getTone(); }, 0.75f },
        { "a click's mute", SetOn::host, params.muteClick[1], 1.0f, [&] { return on (sound.isClickMuted (1)); }, 1.0f },
        { "the sub's solo", SetOn::message, params.soloSub, 1.0f, [&] { return on (sound.isSubSoloed()); }, 1.0f },
        { "the top of the pitch range", SetOn::host, params.maxEnvPitch, 900.0f, [&] { return sound.getMaxPitch(); }, 900.0f },
        { "the portamento time", SetOn::audio, params.portaTime, 120.0f, [&] { return synth.getPortamentoTime(); }, 120.0f },
        { "the gate", SetOn::message, params.gate, 1.0f, [&] { return on (synth.getGate()); }, 1.0f },
        { "the curve algorithm", SetOn::host, params.curveAlgo, 1.0f,
          [&] { return (float) processor.getClickAmpEnvelope (2)->getCurveAlgorithm(); }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioThreadWrites::reset();
        setOnThread (c.thread, *c.parameter, c.value);

        // Values pass through the parameters' 0..1 form: a few parts in a million.
        EXPECT_NEAR (c.read(), c.expected, 1.0e-5f * std::max (1.0f, std::abs (c.expected)));
        EXPECT_EQ (AudioThreadWrites::count(), 0);
    }
}

// While audio runs, the audio thread alone writes the sound, once at the start of every
// block, from the parameters' present values: whatever a host's thread and the message
// thread set meanwhile, the sound after a block holds every value set before that block,
// the one MIDI learn set in the block included, and no other thread's write lands later.
// When the blocks stop (without the host releasing anything), what was set meanwhile
// reaches the sound from the message thread; once released, a value set lands at once.
TEST (SoundFollower, WhileAudioRunsEveryBlockHoldsEveryValueSetBeforeIt)
{
    Thud2AudioProcessor processor;
    auto& params = processor.getProductParameters();
    const auto& sub = processor.getSynth().getSound().getSub();
    const auto& click = *processor.getClick (0);
    const auto& follower = processor.getSoundFollower();
    onMessageThread ([&] { processor.getMidiLearn().assignController ("lengthClick1", 21); });
    processor.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    int blocks = 0;

    const auto playBlock = [&] (int controllerValue) {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, controllerValue), 0);
        processor.processBlock (buffer, midi);
        ++blocks;
    };

    playBlock (0);
    const auto writesBefore = follower.getWriteCount();
    const auto blocksBefore = blocks;

    // Each thread raises its own parameter step by step and publishes the value it set.
    constexpr int steps = 3000;
    struct Setter
    {
        PluginParameter* parameter;
        std::function<float()> inSound;
        std::atomic<float> lastSet { -1.0f };
        std::atomic<bool> finished { false };

        void run()
        {
            for (int i = 1; i <= steps; ++i)
            {
                parameter->setValueNotifyingHost ((float) i / steps);
                lastSet = parameter->getValue();
            }

            finished = true;
        }
    } host { params.subPan, [&] { return sub.getPan(); } }, message { params.startClick[0], [&] { return click.getStart(); } };

    std::thread hostThread ([&] { host.run(); });
    std::thread messageThread ([&] { onMessageThread ([&] { message.run(); }); });

    int missed = 0, missedLearned = 0;

    while (! host.finished.load() || ! message.finished.load())
    {
        const auto hostSet = host.lastSet.load(), messageSet = message.lastSet.load();
        const auto controllerValue = blocks % 128;
        playBlock (controllerValue);

        if (host.inSound() < hostSet || message.inSound() < messageSet)
            ++missed;

        if (click.getLengthFraction() != params.lengthClick[0]->getValue())
            ++missedLearned;
    }

    hostThread.join();
    messageThread.join();
    playBlock (0);

    EXPECT_EQ (missed, 0) << "of " << blocks << " blocks";
    EXPECT_EQ (missedLearned, 0) << "of " << blocks << " blocks";
    EXPECT_EQ (follower.getWriteCount() - writesBefore, blocks - blocksBefore) << "writes of the sound: once per block";
    EXPECT_EQ (sub.getPan(), params.subPan->getValue());
    EXPECT_EQ (click.getStart(), params.startClick[0]->getValue());

    // The blocks stop; the host keeps the resources. A value set now waits for audio to
    // count as stopped, then lands without a block.
    params.subPan->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return sub.getPan() == params.subPan->getValue(); }));
    EXPECT_EQ (follower.getWriteCount() - writesBefore, blocks - blocksBefore + 1);

    // Released, then prepared again: no block runs, and a value set lands at once.
    playBlock (0);
    processor.releaseResources();
    params.startClick[0]->setValueNotifyingHost (0.75f);
    EXPECT_EQ (click.getStart(), params.startClick[0]->getValue());
    processor.prepareToPlay (44100.0, 64);
    params.subPan->setValueNotifyingHost (0.5f);
    EXPECT_EQ (sub.getPan(), params.subPan->getValue());
}

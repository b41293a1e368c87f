#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "engine/AudioThreadMarker.h"
#include "engine/MessageThreadPoller.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/AudioThreadWrites.h"
#include "support/ChangeCounter.h"
#include "support/TestEnvironment.h"

using thud::test::AudioThreadWrites;
using thud::test::ChangeCounter;
using thud::test::TestEnvironment;

namespace
{
PluginParameter* parameterWithId (Thud2AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getPluginParameters())
        if (p->getParameterID() == id)
            return p;

    return nullptr;
}
}

TEST (AudioThread, TheWriteCounterSeesAMessagePostedFromAMarkedThread)
{
    AudioThreadWrites::reset();
    juce::MessageManager::callAsync ([] {});
    EXPECT_EQ (AudioThreadWrites::count(), 0);

    {
        const AudioThreadMarker::Scope audio;
        EXPECT_TRUE (AudioThreadMarker::isCurrentThread());
        juce::MessageManager::callAsync ([] {});
    }

    EXPECT_FALSE (AudioThreadMarker::isCurrentThread());
    EXPECT_EQ (AudioThreadWrites::count(), 1);
    TestEnvironment::flushMessageThread();
}

TEST (AudioThread, BlocksAutomationAndMidiLearnPostNothingAndTheMessageThreadStillHears)
{
    Thud2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    const auto& params = processor.getProductParameters();
    auto& learn = processor.getMidiLearn();
    auto& envelope = processor.getSubAmpEnvelope();

    std::atomic<int> steps { 0 }, envelopeChanges { 0 };

    struct EnvelopeListener : ThudEnvelope::Listener
    {
        explicit EnvelopeListener (std::atomic<int>& c) : count (c) {}
        void envelopeChanged (ThudEnvelope*) override { ++count; }
        std::atomic<int>& count;
    } envelopeListener (envelopeChanges);

    TestEnvironment::runOnMessageThread ([&] {
        learn.assignController ("subGain", 20);
        learn.assignController ("curveAlgo", 21);
        envelope.addListener (&envelopeListener);
    });

    // The preset step of a learned "nextPreset" is counted instead of loading presets.
    auto* nextPreset = dynamic_cast<MidiControllableAction*> (learn.findControllable ("nextPreset"));
    ASSERT_NE (nextPreset, nullptr);
    TestEnvironment::runOnMessageThread ([&] { nextPreset->setCallback ([&steps] { ++steps; }); });
    TestEnvironment::runOnMessageThread ([&] { learn.assignController ("nextPreset", 22); });
    ASSERT_TRUE (learn.startLearning ("pitchClick1"));

    ChangeCounter clickChanges (*processor.getClick (0));
    ChangeCounter subChanges (processor.getSynth().getSound().getSub());
    ChangeCounter learnChanges (learn);
    TestEnvironment::flushMessageThread();

    auto* nodeY = parameterWithId (processor, "subAmpnode2Y");
    ASSERT_NE (nodeY, nullptr);
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return std::abs (envelope.getTable()[0] - 0.5f) < 1.0e-6f; }));
    const auto nodeYBefore = envelope.getNodeY (1);
    const auto tableEndBefore = envelope.getTable()[ThudEnvelope::tableSize - 1];
    AudioThreadWrites::reset();

    for (int block = 0; block < 16; ++block)
    {
        const AudioThreadMarker::Scope audio;   // the host's audio thread: automation arrives here too
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        switch (block)
        {
            case 0: midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0); break;
            case 1: midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 64), 3); break;   // learned now
            case 2: midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 0); break;
            case 3: midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 0); break;
            case 4: midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 127), 0); break;
            case 5: params.gainClick[0]->setValueNotifyingHost (0.3f); break;
            case 6: params.subPitch->setValueNotifyingHost (0.8f); break;
            case 7: nodeY->setValueNotifyingHost (0.25f); break;
            case 8: params.limiterActive->setValueNotifyingHost (1.0f); break;
            default: break;
        }

        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (AudioThreadWrites::count(), 0);

    // Everything flagged on the audio thread reaches the message thread.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return steps == 1; }));
    EXPECT_GT (clickChanges.delivered(), 0);
    EXPECT_GT (subChanges.delivered(), 0);
    EXPECT_GT (learnChanges.delivered(), 0);
    EXPECT_EQ (learn.getControllerForTarget ("pitchClick1"), 30);
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] { return envelopeChanges > 0; }));

    // The automated node reaches the envelope's table without a further edit.
    EXPECT_NE (nodeYBefore, 0.25f);
    EXPECT_FLOAT_EQ (envelope.getNodeY (1), 0.25f);
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        return std::abs (envelope.getTable()[ThudEnvelope::tableSize - 1] - tableEndBefore) > 0.1f;
    }));

    TestEnvironment::runOnMessageThread ([&] { envelope.removeListener (&envelopeListener); });
}

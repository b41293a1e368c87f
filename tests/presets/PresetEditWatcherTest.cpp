/*
 * Tests, with the full Thud2AudioProcessor, that any edit of a parameter marks the current preset
 * modified at once. The edits covered come from a host thread, a learned MIDI controller in an
 * audio block, the message thread, or an undo. A state asked for from another thread right
 * afterwards must already read "1", while listeners are told only on the message thread. The
 * second test checks the other side: preset loads and host state restores set parameters without
 * leaving the preset marked. The fixture first saves a preset with "subGain" at -6 dB and clears
 * the flag. deliverFlags forces the MessageThreadPoller to hand over pending flags instead of
 * waiting for its timer.
 */
#include <gtest/gtest.h>

#include "engine/AudioThreadMarker.h"
#include "engine/MessageThreadPoller.h"
#include "presets/PluginPresetManager.h"
#include "processor/Thud2AudioProcessor.h"
#include "support/AudioThreadWrites.h"
#include "support/TestEnvironment.h"

#include <thread>

using namespace thud::test;

namespace
{
/** Counts the manager's reports of a modified preset and where they arrived. */
struct ModifiedReports : public PluginPresetManager::Listener
{
    void presetFileChanged (PluginPresetManager*, const juce::File&) override {}
    void modifiedChanged (PluginPresetManager*, bool modified) override
    {
        // Only "modified" reports are counted. offMessageThread counts the ones delivered anywhere
        // else, and the tests expect that count to stay 0.
        if (modified)
        {
            ++told;
            offMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
        }
    }

    // Both counters are atomic because reports arrive on the message thread while the test thread
    // reads and resets them.
    std::atomic<int> told { 0 }, offMessageThread { 0 };
};

/** A processor whose current preset is a saved file with "subGain" at -6 dB, not modified. */
struct PresetEditWatcherTest : public ::testing::Test
{
    void SetUp() override
    {
        processor = std::make_unique<Thud2AudioProcessor>();
        // Everything is set up on the message thread: the -6 dB gain is converted to its
        // normalised value, saved into the preset, and then the flag is cleared.
        TestEnvironment::runOnMessageThread ([this] {
            manager().addListener (&reports);
            gain().setValueNotifyingHost (gain().convertTo0to1 (-6.0f));
            presetFile.getParentDirectory().createDirectory();
            ASSERT_TRUE (manager().savePreset (presetFile));
            manager().setModified (false);
        });
        // The setup's own edit may have produced a report, so the count starts again from zero.
        reports.told = 0;
    }

    void TearDown() override
    {
        TestEnvironment::runOnMessageThread ([this] { manager().removeListener (&reports); });
        processor.reset();
    }

    PluginPresetManager& manager() { return processor->getPresetManager(); }
    PluginParameter& gain() { return *processor->getProductParameters().subGain; }

    /** What a host that asks for its state at once finds (asked from the test's thread). */
    juce::String savedModifiedFlag()
    {
        juce::MemoryBlock chunk;
        processor->getStateInformation (chunk);
        const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        // "no state" is returned when the chunk does not parse, so such a failure shows in the
        // failing comparison.
        return state != nullptr ? state->getStringAttribute ("HasBeenModified") : juce::String ("no state");
    }

    /** Gives every flag set so far its delivery, without waiting for the poller's timer. */
    static void deliverFlags()
    {
        // Delivery is forced on the message thread, and the flush then runs whatever the delivery
        // posted.
        TestEnvironment::runOnMessageThread ([] { MessageThreadPoller::deliverNow(); });
        TestEnvironment::flushMessageThread();
    }

    const juce::File presetFile = TestEnvironment::getHome().getChildFile ("presets-under-test/Mine.preset");
    std::unique_ptr<Thud2AudioProcessor> processor;
    ModifiedReports reports;
};
}

TEST_F (PresetEditWatcherTest, ChangesByTheHostAndTheUserMarkThePresetWithoutAWindow)
{
    const struct
    {
        const char* who;
        std::function<void (PresetEditWatcherTest&)> change;
    } changes[] = {
        { "host automation on a host thread", [] (PresetEditWatcherTest& t) {
             // Automation is sent from a thread that is neither the message thread nor the test's
             // thread, and the thread is joined before the checks.
             std::thread host ([&t] { t.gain().setValueNotifyingHost (0.9f); });
             host.join();
         } },
        { "a learned controller in an audio block", [] (PresetEditWatcherTest& t) {
             // Controller 20 is mapped to "subGain" on the message thread. The block then runs
             // inside an AudioThreadMarker scope, carrying a CC 20 value of 5 on channel 1.
             TestEnvironment::runOnMessageThread ([&t] { t.processor->getMidiLearn().assignController ("subGain", 20); });
             t.processor->prepareToPlay (48000.0, 64);
             AudioThreadWrites::reset();
             {
                 const AudioThreadMarker::Scope audio;
                 juce::AudioBuffer<float> buffer (2, 64);
                 juce::MidiBuffer midi;
                 midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 5), 0);
                 t.processor->processBlock (buffer, midi);
             }
             // AudioThreadWrites is reset just before the block, so the count covers only that
             // block.
             EXPECT_EQ (AudioThreadWrites::count(), 0) << "nothing posted from the audio thread";
         } },
        { "a host's own control on the message thread", [] (PresetEditWatcherTest& t) {
             TestEnvironment::runOnMessageThread ([&t] {
                 t.gain().setValueNotifyingHost (0.2f);
                 // On the message thread the listener is told within the same call, before any
                 // delivery.
                 EXPECT_GT (t.reports.told.load(), 0) << "told at once on the message thread";
             });
         } },
        { "an undo on the message thread", [] (PresetEditWatcherTest& t) {
             TestEnvironment::runOnMessageThread ([&t] {
                 auto& undo = t.processor->getUndoManager();
                 undo.beginNewTransaction();
                 t.gain().setValueUndoable (0.7f, &undo);
                 // The flag is cleared between the edit and the undo, so only the undo can mark it
                 // again.
                 t.manager().setModified (false);
                 undo.undo();
             });
         } },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.who);
        // Every change starts from an unmarked preset and zeroed counters.
        TestEnvironment::runOnMessageThread ([this] { manager().setModified (false); });
        reports.told = 0;
        reports.offMessageThread = 0;

        c.change (*this);

        EXPECT_TRUE (manager().isModified());
        // The flag is asked for from the test thread straight after the change, before any
        // delivery could run.
        EXPECT_EQ (savedModifiedFlag(), "1") << "a state asked for right after the change";
        // The report may come later, through the poller, so the test polls for it.
        EXPECT_TRUE (TestEnvironment::waitUntil ([this] { return reports.told > 0; })) << "the listeners hear of it";
        EXPECT_EQ (reports.offMessageThread.load(), 0);
    }
}

TEST_F (PresetEditWatcherTest, LoadsSetTheSoundWithoutMarkingIt)
{
    juce::MemoryBlock unmodifiedState;
    // Captured straight after setup: gain -6 dB and the flag "0".
    processor->getStateInformation (unmodifiedState);
    ASSERT_EQ (savedModifiedFlag(), "0");

    const struct
    {
        const char* how;
        std::function<void (PresetEditWatcherTest&)> load;
    } loads[] = {
        { "preset load on the message thread", [] (PresetEditWatcherTest& t) {
             TestEnvironment::runOnMessageThread ([&t] { t.manager().loadPreset (t.presetFile); });
         } },
        { "preset load asked for on another thread", [] (PresetEditWatcherTest& t) {
             std::thread other ([&t] { t.manager().loadPreset (t.presetFile); });
             other.join();
             // Waits until no load is pending and the gain is back within 0.01 of -6 dB.
             EXPECT_TRUE (TestEnvironment::waitUntil ([&t] { return ! t.manager().hasPendingLoad()
                                                                 && std::abs (t.gain().getRealValue() + 6.0f) < 0.01f; }));
         } },
        { "host state restore on a host thread", [&unmodifiedState] (PresetEditWatcherTest& t) {
             std::thread host ([&] { t.processor->setStateInformation (unmodifiedState.getData(), (int) unmodifiedState.getSize()); });
             host.join();
         } },
        { "host state restore on the message thread", [&unmodifiedState] (PresetEditWatcherTest& t) {
             TestEnvironment::runOnMessageThread ([&] {
                 t.processor->setStateInformation (unmodifiedState.getData(), (int) unmodifiedState.getSize());
             });
         } },
    };

    for (const auto& l : loads)
    {
        SCOPED_TRACE (l.how);

        // The sound differs from the preset first, so the load changes parameters.
        TestEnvironment::runOnMessageThread ([this] { gain().setValueNotifyingHost (0.95f); });
        ASSERT_TRUE (manager().isModified());

        l.load (*this);
        // Delivering pending flags before the checks catches a mark that would otherwise arrive
        // late.
        deliverFlags();

        EXPECT_NEAR (gain().getRealValue(), -6.0f, 0.01f);
        EXPECT_FALSE (manager().isModified());
        EXPECT_EQ (savedModifiedFlag(), "0");
    }

    // A restored state that was saved modified stays modified.
    TestEnvironment::runOnMessageThread ([this] { gain().setValueNotifyingHost (0.95f); });
    juce::MemoryBlock modifiedState;
    // A state saved with the preset marked modified.
    processor->getStateInformation (modifiedState);
    TestEnvironment::runOnMessageThread ([&] { manager().loadPreset (presetFile); });
    // The restore comes after a load of the unmodified preset, and the saved mark must survive it.
    processor->setStateInformation (modifiedState.getData(), (int) modifiedState.getSize());
    deliverFlags();
    EXPECT_TRUE (manager().isModified());
}

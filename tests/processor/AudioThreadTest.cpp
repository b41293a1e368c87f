/*
 * Checks that code on a thread marked by AudioThreadMarker::Scope never allocates, frees, waits on
 * a lock or condition, yields, sleeps or posts a message. The first two tests show the counters
 * behind those checks see each kind of call, and only on a marked thread. The other two run the
 * processor on such a thread. One feeds it MIDI, learn and host automation block by block, then
 * checks the flagged changes still reach the message thread. The other keeps RunningAudio playing
 * while presets load, parameters are automated, controllers are learned and renders run, with the
 * rules reset and checked once per path.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "engine/AudioThreadMarker.h"
#include "engine/MessageThreadPoller.h"
#include "processor/Thud2AudioProcessor.h"
#include "engine/SynthTestRig.h"
#include "presets/PluginPresetManager.h"
#include "support/AudioThreadRules.h"
#include "support/AudioThreadWrites.h"
#include "support/ChangeCounter.h"
#include "support/RunningAudio.h"
#include "support/TestEnvironment.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using thud::test::AudioThreadRules;
using thud::test::AudioThreadWrites;
using thud::test::onMessageThread;
using thud::test::ChangeCounter;
using thud::test::TestEnvironment;

namespace
{
// Linear search over every plugin parameter by ID, returning the first match or nullptr; callers
// assert on the result or guard it with an if.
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
    // Reset first, so the unmarked post below is the one that must leave the count at zero.
    AudioThreadWrites::reset();
    juce::MessageManager::callAsync ([] {});
    EXPECT_EQ (AudioThreadWrites::count(), 0);

    {
        // The mark lasts only as long as this scope, which is why the thread reads as unmarked
        // again once the block closes.
        const AudioThreadMarker::Scope audio;
        EXPECT_TRUE (AudioThreadMarker::isCurrentThread());
        juce::MessageManager::callAsync ([] {});
    }

    EXPECT_FALSE (AudioThreadMarker::isCurrentThread());
    EXPECT_EQ (AudioThreadWrites::count(), 1);
    // Runs the two queued empty lambdas before the test ends.
    TestEnvironment::flushMessageThread();
}

// Each kind of call the rules forbid is counted on a marked thread, and only there.
TEST (AudioThread, TheRulesCountersSeeEveryKindOfCallOnAMarkedThreadOnly)
{
    using Counts = AudioThreadRules::Counts;
    // Shared by the lock and condition cases, which capture it by reference.
    std::mutex heldElsewhere;
    std::condition_variable condition;

    const struct
    {
        const char* what;
        std::function<void()> call;
        // Pointer to the Counts member this case checks, read back through .* after each run.
        int Counts::*counter;
        int expected;
    } cases[] = {
        { "new and delete", [] { delete new int (1); }, &Counts::allocations, 1 },
        { "a vector's growth", [] { std::vector<float> v; v.resize (100); }, &Counts::frees, 1 },
        { "malloc", [] { ::free (std::malloc (16)); }, &Counts::allocations, 1 },
        { "realloc", [] { ::free (std::realloc (nullptr, 16)); }, &Counts::allocations, 1 },
        { "calloc, then free", [] { ::free (std::calloc (4, 4)); }, &Counts::frees, 1 },
        { "a String", [] { juce::String s ("a text longer than what a string keeps in place"); }, &Counts::allocations, 1 },
        { "a free lock", [] { juce::CriticalSection c; const juce::ScopedLock sl (c); }, &Counts::lockWaits, 0 },
        { "a lock held elsewhere",
          [&] {
              // On the audio thread the holder lets go once the rules saw it wait; elsewhere
              // nothing is counted, whether it waits or not.
              const bool counted = AudioThreadMarker::isCurrentThread();
              // Taken before the holder starts, so the holder can wait for a rise past this exact
              // value.
              const auto before = AudioThreadRules::counts().lockWaits;
              std::atomic<bool> held { false };
              // When marked, the holder keeps the mutex until the rules have seen a wait, so the
              // lock below must block and be counted; unmarked, it lets go at once.
              std::thread holder ([&] {
                  const std::lock_guard lock (heldElsewhere);
                  held = true;
                  if (counted)
                      TestEnvironment::waitUntil ([&] { return AudioThreadRules::counts().lockWaits > before; });
              });
              // Without this the main thread could take the mutex first and never wait.
              TestEnvironment::waitUntil ([&] { return held.load(); });
              {
                  const std::lock_guard waited (heldElsewhere);
              }
              holder.join();
          },
          &Counts::lockWaits, 1 },
        { "a timed condition wait",
          [&] {
              // Nobody notifies here, so the wait ends by its 1 ms timeout.
              std::unique_lock l (heldElsewhere);
              condition.wait_for (l, std::chrono::milliseconds (1));
          },
          &Counts::conditionWaits, 1 },
        { "a waitable event", [] { juce::WaitableEvent e; e.wait (1); }, &Counts::conditionWaits, 1 },
        { "a condition wait",
          [&] {
              // The waker notifies once it has the lock, which the wait gives up.
              std::unique_lock l (heldElsewhere);
              std::thread waker ([&] {
                  const std::lock_guard held (heldElsewhere);
                  condition.notify_all();
              });
              condition.wait (l);
              l.unlock();
              waker.join();
          },
          &Counts::conditionWaits, 1 },
        { "a yield", [] { juce::Thread::yield(); }, &Counts::yieldsAndSleeps, 1 },
        { "a sleep", [] { juce::Thread::sleep (1); }, &Counts::yieldsAndSleeps, 1 },
    };

    // Each case runs twice: unmarked, where its counter must stay at zero, then marked.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One reset per case is enough because the unmarked run must add nothing.
        AudioThreadRules::reset();
        c.call();
        EXPECT_EQ (AudioThreadRules::counts().*c.counter, 0) << "unmarked";

        {
            const AudioThreadMarker::Scope audio;
            c.call();
        }

        const auto counted = AudioThreadRules::counts().*c.counter;
        // An expected 0 means exactly none, as for the uncontended lock; otherwise one call may
        // count more than once, so only a lower bound is checked.
        EXPECT_TRUE (c.expected == 0 ? counted == 0 : counted >= c.expected) << counted;
    }
}

TEST (AudioThread, BlocksAutomationAndMidiLearnPostNothingAndTheMessageThreadStillHears)
{
    Thud2AudioProcessor processor;
    // 64-sample blocks at 48 kHz, the same size as the buffers built below.
    processor.prepareToPlay (48000.0, 64);
    const auto& params = processor.getProductParameters();
    auto& learn = processor.getMidiLearn();
    auto& envelope = processor.getSubAmpEnvelope();

    // Atomic because the message thread increments these while the test thread reads them.
    std::atomic<int> steps { 0 }, envelopeChanges { 0 };

    struct EnvelopeListener : ThudEnvelope::Listener
    {
        explicit EnvelopeListener (std::atomic<int>& c) : count (c) {}
        void envelopeChanged (ThudEnvelope*) override { ++count; }
        std::atomic<int>& count;
    } envelopeListener (envelopeChanges);

    // Assignments and listener registration go through the message thread.
    TestEnvironment::runOnMessageThread ([&] {
        learn.assignController ("subGain", 20);
        learn.assignController ("curveAlgo", 21);
        envelope.addListener (&envelopeListener);
    });

    // The preset step of a learned "nextPreset" is counted instead of loading presets.
    auto* nextPreset = dynamic_cast<MidiControllableAction*> (learn.findControllable ("nextPreset"));
    ASSERT_NE (nextPreset, nullptr);
    // Swaps the action's callback for a counter, so the learned controller's preset step shows up
    // as one increment.
    TestEnvironment::runOnMessageThread ([&] { nextPreset->setCallback ([&steps] { ++steps; }); });
    TestEnvironment::runOnMessageThread ([&] { learn.assignController ("nextPreset", 22); });
    // While learning, the next unassigned controller to arrive becomes pitchClick1's.
    ASSERT_TRUE (learn.startLearning ("pitchClick1"));

    ChangeCounter clickChanges (*processor.getClick (0));
    ChangeCounter subChanges (processor.getSynth().getSound().getSub());
    ChangeCounter learnChanges (learn);
    // Runs messages queued by the setup before any block is played.
    TestEnvironment::flushMessageThread();

    auto* nodeY = parameterWithId (processor, "subAmpnode2Y");
    ASSERT_NE (nodeY, nullptr);
    // The table is filled off this thread, so the test waits until its first entry matches the
    // start node's 0.5.
    ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return std::abs (envelope.getTable()[0] - 0.5f) < 1.0e-6f; }));
    const auto nodeYBefore = envelope.getNodeY (1);
    const auto tableEndBefore = envelope.getTable()[ThudEnvelope::tableSize - 1];
    // Posts made during setup are forgotten; only the blocks below must post nothing.
    AudioThreadWrites::reset();

    // Blocks 0 to 8 each carry one event; the remaining seven are empty and give the processor
    // time to flag what the events changed.
    for (int block = 0; block < 16; ++block)
    {
        const AudioThreadMarker::Scope audio;   // the host's audio thread: automation arrives here too
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        switch (block)
        {
            case 0: midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0); break;
            // Controller 30 has no assignment, so learning gives it to pitchClick1, as checked
            // after the loop.
            case 1: midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 64), 3); break;   // learned now
            // Controllers 20, 21 and 22 were assigned to subGain, curveAlgo and nextPreset during
            // setup.
            case 2: midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 0); break;
            case 3: midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 0); break;
            case 4: midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 127), 0); break;
            // Host automation is called inside the marked scope, as if it came in on the audio
            // thread.
            case 5: params.gainClick[0]->setValueNotifyingHost (0.3f); break;
            case 6: params.subPitch->setValueNotifyingHost (0.8f); break;
            // nodeY is subAmpnode2Y, the Y of node index 1.
            case 7: nodeY->setValueNotifyingHost (0.25f); break;
            case 8: params.limiterActive->setValueNotifyingHost (1.0f); break;
            default: break;
        }

        processor.processBlock (buffer, midi);
    }

    // Not one block posted a message, even though every event above changed some state.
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
    // With the envelope's two start nodes, node index 1 is the end node, so the table's last entry
    // moves once the new Y is applied.
    EXPECT_TRUE (TestEnvironment::waitUntil ([&] {
        return std::abs (envelope.getTable()[ThudEnvelope::tableSize - 1] - tableEndBefore) > 0.1f;
    }));

    // The listener is a local, so it is removed on the message thread before it goes out of scope.
    TestEnvironment::runOnMessageThread ([&] { envelope.removeListener (&envelopeListener); });
}

// The audio thread never allocates or frees, never waits for a lock, a condition, a
// yield or a sleep and never writes (a posted message): counted on the thread the
// processor marks while it plays notes and the other threads do what a session does.
TEST (AudioThread, NothingOnTheAudioThreadAllocatesWaitsOrPostsWhileTheOtherThreadsWork)
{
    Thud2AudioProcessor processor;
    auto& manager = processor.getPresetManager();
    auto& learn = processor.getMidiLearn();
    auto& worker = processor.getWorker();
    const auto& params = processor.getProductParameters();

    // Two presets of different sounds, each with click files of its own.
    juce::File presets[2], clicks[2];
    // Preset i gets a fading sine of 4000 + 2000·i samples at 44100 + 4000·i Hz, so the two click
    // files differ in length, pitch and rate.
    for (int i = 0; i < 2; ++i)
    {
        juce::AudioBuffer<float> content (2, 4000 + 2000 * i);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < content.getNumSamples(); ++s)
                content.setSample (c, s, std::sin ((float) s * 0.05f * (float) (i + 1)) * (1.0f - (float) s / (float) content.getNumSamples()));

        clicks[i] = processor.getClicksFolder().getChildFile ("User/rules-" + juce::String (i) + ".wav");
        clicks[i].getParentDirectory().createDirectory();
        ASSERT_TRUE (thud::test::writeTestWav (clicks[i], content, 44100.0 + 4000.0 * i));

        // Click 0 gets its own file and click 1 the other preset's, so both click slots change
        // between presets.
        processor.setClickFile (0, clicks[i].getFullPathName());
        processor.setClickFile (1, clicks[1 - i].getFullPathName());
        // Every one of these parameters reads 0.2 in preset 0 and 0.9 in preset 1.
        for (auto* p : { (PluginParameter*) params.subPitch, (PluginParameter*) params.startClick[0], (PluginParameter*) params.maxEnvTime,
                         (PluginParameter*) params.distoOnOff, (PluginParameter*) params.limiterActive, (PluginParameter*) params.eqOnOff })
            p->setValueNotifyingHost (i == 0 ? 0.2f : 0.9f);
        if (auto* node = parameterWithId (processor, "subAmpnode2Y"))
            node->setValueNotifyingHost (i == 0 ? 0.3f : 0.7f);

        presets[i] = manager.getUserFolder().getChildFile ("rules-" + juce::String (i) + ".preset");
        presets[i].getParentDirectory().createDirectory();
        // Saving goes through the message thread, and its result must be true.
        ASSERT_TRUE (onMessageThread ([&] { return manager.savePreset (presets[i]); }));
    }

    // Work the setup handed to the worker finishes before playback starts.
    ASSERT_TRUE (worker.waitUntilIdle (TestEnvironment::generousTimeoutMs));
    processor.prepareToPlay (48000.0, thud::test::RunningAudio::blockSize);
    AudioThreadRules::reset();
    // From here the processor plays on its own marked thread until the test ends.
    thud::test::RunningAudio audio (processor);

    // ASSERT_TRUE inside a lambda returns only from the lambda, so a timeout fails the test while
    // the path goes on.
    const auto untilTheWorkerRests = [&] { ASSERT_TRUE (worker.waitUntilIdle (TestEnvironment::generousTimeoutMs)); };

    const struct
    {
        const char* path;
        std::function<void()> work;
    } paths[] = {
        { "blocks with notes", [] {} },
        { "automation from a host thread",
          [&] {
              // Four rounds over every parameter with a value spread by round and index; for round
              // 1 and index 2, (37 + 22) % 100 = 59, and 59 / 99 ≈ 0.596.
              std::thread host ([&] {
                  for (int round = 0; round < 4; ++round)
                      for (auto* p : processor.getPluginParameters())
                          p->setValueNotifyingHost ((float) ((round * 37 + p->getParameterIndex() * 11) % 100) / 99.0f);
              });
              host.join();
              untilTheWorkerRests();
          } },
        { "a preset load on the message thread",
          [&] {
              // Six loads alternate the two presets, and each is given 4 blocks of playback after
              // the worker rests.
              for (int load = 0; load < 6; ++load)
              {
                  onMessageThread ([&] { manager.loadPreset (presets[load % 2]); });
                  untilTheWorkerRests();
                  ASSERT_TRUE (audio.waitForBlocks (4));
              }
          } },
        { "MIDI learn on the message thread",
          [&] {
              for (int round = 0; round < 4; ++round)
              {
                  // Moves subGain to a new controller each round and sends that controller a value
                  // of 30·round.
                  onMessageThread ([&] { learn.assignController ("subGain", 20 + round); });
                  audio.sendController (20 + round, 30 * round);
                  ASSERT_TRUE (audio.waitForBlocks (2));
                  ASSERT_TRUE (onMessageThread ([&] { return learn.startLearning ("pitchClick1"); }));
                  // Controller 40 + round arrives while pitchClick1 is learning, and the test
                  // waits until learn has taken it.
                  audio.sendController (40 + round, 64);
                  ASSERT_TRUE (TestEnvironment::waitUntil ([&] { return learn.getControllerForTarget ("pitchClick1") == 40 + round; }));
                  onMessageThread ([&] { learn.removeTarget ("subGain"); });
              }
          } },
        { "a render running",
          [&] {
              // Each render must leave a file at the path renderToFile returns.
              for (int render = 0; render < 3; ++render)
                  EXPECT_TRUE (juce::File (onMessageThread ([&] { return processor.getRenderer().renderToFile(); })).existsAsFile());
          } },
    };

    // Each path resets the rules, does its work, plays 32 more blocks and flushes the message
    // thread before its counts are read.
    for (const auto& p : paths)
    {
        SCOPED_TRACE (p.path);
        AudioThreadRules::reset();
        p.work();
        ASSERT_TRUE (audio.waitForBlocks (32));
        TestEnvironment::flushMessageThread();

        const auto counts = AudioThreadRules::counts();
        // describe names which counters moved, so a failure shows what the audio thread did.
        EXPECT_TRUE (counts.isClean()) << p.path << ": " << counts.describe();
    }
}

#include <gtest/gtest.h>

#include "parameters/MidiControllableAction.h"
#include "support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <thread>

using thud::test::TestEnvironment;

namespace
{
struct CountingAction
{
    CountingAction()
    {
        action->setCallback ([this] {
            ++calls;
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        });
    }

    std::unique_ptr<MidiControllableAction> action = std::make_unique<MidiControllableAction> ("nextPreset");
    std::atomic<int> calls { 0 };
    std::atomic<bool> allOnMessageThread { true };
};
}

TEST (MidiControllableActionTest, RunsOnceOnTheMessageThreadPerValueAboveOneHalf)
{
    struct Case
    {
        float value;
        int expectedCalls;
    };
    const Case cases[] = { { 0.0f, 0 }, { 63.0f / 127.0f, 0 }, { 0.5f, 0 }, { 64.0f / 127.0f, 1 }, { 1.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        CountingAction counting;

        counting.action->setMidiValue (c.value);
        TestEnvironment::flushMessageThread();

        EXPECT_EQ (counting.calls.load(), c.expectedCalls);
        EXPECT_TRUE (counting.allOnMessageThread.load());
        TestEnvironment::runOnMessageThread ([&] { counting.action.reset(); });
    }
}

TEST (MidiControllableActionTest, EveryRequestOfOneBlockRuns)
{
    CountingAction counting;

    // Both requests land before the message thread gets to the first one.
    TestEnvironment::runOnMessageThread ([&] {
        counting.action->setMidiValue (1.0f);
        counting.action->setMidiValue (1.0f);
    });
    TestEnvironment::flushMessageThread();

    EXPECT_EQ (counting.calls.load(), 2);
    TestEnvironment::runOnMessageThread ([&] { counting.action.reset(); });
}

TEST (MidiControllableActionTest, PendingCallsAreDroppedByCancelAndByDeletion)
{
    CountingAction cancelled;
    TestEnvironment::runOnMessageThread ([&] {
        cancelled.action->setMidiValue (1.0f);
        cancelled.action->cancelPendingCalls();
    });

    CountingAction deleted;
    TestEnvironment::runOnMessageThread ([&] {
        deleted.action->setMidiValue (1.0f);
        deleted.action.reset();
    });

    TestEnvironment::flushMessageThread();
    EXPECT_EQ (cancelled.calls.load(), 0);
    EXPECT_EQ (deleted.calls.load(), 0);
    TestEnvironment::runOnMessageThread ([&] { cancelled.action.reset(); });
}

TEST (MidiControllableActionTest, StopOffTheMessageThreadWaitsForARunningCallAndEndsTheCalls)
{
    // As an owner destroyed on a host's worker thread does while a learned step runs.
    juce::WaitableEvent entered, release;
    std::atomic<int> calls { 0 };
    MidiControllableAction action ("nextPreset");
    action.setCallback ([&] { entered.signal(); release.wait (-1); ++calls; });

    action.setMidiValue (1.0f);
    ASSERT_TRUE (entered.wait (TestEnvironment::generousTimeoutMs));

    std::atomic<bool> stopped { false };
    std::thread stopper ([&] { action.stop(); stopped = true; });

    // That stop() does not return while the call runs has no event to wait for: the pause
    // gives a wrong stop() time to return. A slow machine can only hide such a fault, never
    // fail a right one.
    juce::Thread::sleep (20);
    EXPECT_FALSE (stopped.load());   // still inside the callback
    release.signal();
    stopper.join();
    EXPECT_EQ (calls.load(), 1);

    action.setMidiValue (1.0f);
    TestEnvironment::flushMessageThread();
    EXPECT_EQ (calls.load(), 1);
}

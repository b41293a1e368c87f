#pragma once

#include "support/TestEnvironment.h"
#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>
#include <atomic>

namespace thud::test
{
/** Counts the change messages of one broadcaster (registered on the message thread). */
class ChangeCounter : public juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)
    {
        // Changes flagged before the counter existed are delivered first, uncounted.
        TestEnvironment::runOnMessageThread ([this] {
            MessageThreadPoller::deliverNow();
            broadcaster.addChangeListener (this);
        });
    }

    ~ChangeCounter() override
    {
        TestEnvironment::runOnMessageThread ([this] { broadcaster.removeChangeListener (this); });
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** The messages delivered so far, once the message thread has worked off its queue. */
    int delivered()
    {
        TestEnvironment::flushMessageThread();
        return count.load();
    }

private:
    juce::ChangeBroadcaster& broadcaster;
    std::atomic<int> count { 0 };
};
}

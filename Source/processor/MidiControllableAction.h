#pragma once

#include "processor/MidiControllable.h"
#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

/**
    A MIDI-learnable command: a controller value above one half runs the
    callback once on the message thread.

    The audio thread only counts the request: the shared message-thread
    poller runs the callback, so nothing is allocated or posted there.
    Requests still waiting are dropped when the action is cancelled or
    deleted; deleting it waits for a callback that is running, so the
    callback never runs after its owner has gone.

    Threads: setMidiValue() from any thread (the audio thread in practice);
    the rest on the message thread, or while the message thread is locked.
*/
class MidiControllableAction : public MidiControllable,
                               private MessageThreadPoller::Client
{
public:
    explicit MidiControllableAction (const juce::String& name);
    ~MidiControllableAction() override;

    /** Set on the message thread before any audio is processed. */
    void setCallback (std::function<void()> newCallback);

    /** Drops every call requested but not run yet. */
    void cancelPendingCalls() noexcept;

    void setMidiValue (float value) override;
    juce::String getControllableName() const override     { return name; }

private:
    void deliverPendingNotifications() override;

    const juce::String name;
    std::function<void()> callback;
    std::atomic<bool> hasCallback { false };
    std::atomic<int> pendingCalls { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllableAction)
};

#pragma once

#include "parameters/MidiControllable.h"
#include "engine/MessageThreadPoller.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

/**
    A MIDI-learnable command: a controller value above one half runs the
    callback once on the message thread.

    The audio thread only counts the request: the shared message-thread
    poller runs the callback, so nothing is allocated or posted there.
    Requests still waiting are dropped when the action is cancelled, stopped
    or deleted; stopping or deleting it waits for a callback that is running.
    An owner whose callback reaches into the owner stops the action before it
    takes itself apart, so the callback never runs on a half-destroyed owner.

    Threads: setMidiValue() from any thread (the audio thread in practice);
    stop() from any thread but the audio thread; the rest on the message
    thread, or while the message thread is locked.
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

    /** Drops the calls not run yet and waits for one that is running; once this
        returns the callback never runs again. */
    void stop();

    void setMidiValue (float value) override;
    juce::String getControllableName() const override { return name; }

private:
    void deliverPendingNotifications() override;

    const juce::String name;
    std::function<void()> callback;
    std::atomic<bool> hasCallback { false };
    std::atomic<int> pendingCalls { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllableAction)
};

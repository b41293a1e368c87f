#pragma once

#include "processor/MidiControllable.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <functional>

/**
    A MIDI-learnable command: a controller value above one half runs the
    callback once on the message thread.

    The audio thread only counts the request and triggers this object's own
    asynchronous update, so nothing is allocated there. Requests still waiting
    are dropped when the action is cancelled or deleted, so the callback never
    runs after its owner has gone.
*/
class MidiControllableAction : public MidiControllable,
                               private juce::AsyncUpdater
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
    void handleAsyncUpdate() override;

    const juce::String name;
    std::function<void()> callback;
    std::atomic<bool> hasCallback { false };
    std::atomic<int> pendingCalls { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllableAction)
};

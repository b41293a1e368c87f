#include "parameters/MidiControllableAction.h"

MidiControllableAction::MidiControllableAction (const juce::String& actionName)
    : name (actionName)
{
    MessageThreadPoller::add (this);
}

MidiControllableAction::~MidiControllableAction()
{
    stop();
}

void MidiControllableAction::setCallback (std::function<void()> newCallback)
{
    callback = std::move (newCallback);
    hasCallback = (callback != nullptr);
}

void MidiControllableAction::cancelPendingCalls() noexcept
{
    pendingCalls = 0;
}

void MidiControllableAction::stop()
{
    // Waits for a delivery that is running; no delivery reaches this action afterwards.
    MessageThreadPoller::remove (this);
    cancelPendingCalls();
}

void MidiControllableAction::setMidiValue (float value)
{
    if (value > 0.5f && hasCallback.load())
        ++pendingCalls;
}

void MidiControllableAction::deliverPendingNotifications()
{
    // Every request runs the callback once, even when several arrived in one block.
    for (auto calls = pendingCalls.exchange (0); calls > 0 && callback != nullptr; --calls)
        callback();
}

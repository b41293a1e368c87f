#pragma once

#include "GUI/kit/JoystickController.h"
#include "parameters/PluginParameter.h"

#include <atomic>

/**
    Binds a JoystickController to two parameters (normalised 0..1 to -1..1).

    A parameter change made on the message thread moves the pad at once; one
    made on any other thread (audio, host) stores the pending position and
    raises a flag that a message-thread timer reads (the audio thread posts no
    message). Moving the pad by hand sets both parameters plainly (no undo, no
    host gesture); the pad's own call while the attachment moves it writes
    nothing back.

    Threads: message thread, except parameterValueChanged (any thread).
    The controller and the parameters must outlive it.
*/
class JoystickAttachment : private PluginParameter::Listener,
                           private JoystickController::Listener,
                           private juce::Timer
{
public:
    JoystickAttachment (JoystickController&, PluginParameter& xParameter, PluginParameter& yParameter);
    ~JoystickAttachment() override;

    /** Moves the pad (synchronously, without writing the parameters back). */
    void setControllerPosition (float x, float y);

    /** True while a change made on another thread waits for the message thread. */
    bool isUpdatePending() const noexcept { return updatePending.load(); }

    /** Applies a pending change now (what the timer does). */
    void handlePendingUpdate() { timerCallback(); }

private:
    void parameterValueChanged (PluginParameter*, double, double) override;
    void joystickMoved (JoystickController*) override;
    void timerCallback() override;

    JoystickController& controller;
    PluginParameter& xParameter;
    PluginParameter& yParameter;
    std::atomic<float> pendingX { 0.0f }, pendingY { 0.0f };
    std::atomic<bool> updatePending { false };
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoystickAttachment)
};

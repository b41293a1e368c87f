/*
 * Keeps a joystick pad and two parameters in step both ways, mapping 0..1 to -1..1. Changes made
 * on other threads wait in atomics until the 40 ms timer applies them.
 */
#include "GUI/kit/JoystickAttachment.h"

JoystickAttachment::JoystickAttachment (JoystickController& c, PluginParameter& x, PluginParameter& y)
    : controller (c), xParameter (x), yParameter (y)
{
    xParameter.addListener (this);
    yParameter.addListener (this);
    controller.addListener (this);
    startTimer (40);
}

JoystickAttachment::~JoystickAttachment()
{
    xParameter.removeListener (this);
    yParameter.removeListener (this);
    controller.removeListener (this);
    stopTimer();
    updatePending = false;
}

void JoystickAttachment::setControllerPosition (float x, float y)
{
    // While this flag is set, joystickMoved returns early, so moving the pad from the parameters
    // writes nothing back.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    controller.setPosition (x, y, juce::sendNotificationSync);
}

void JoystickAttachment::parameterValueChanged (PluginParameter*, double, double)
{
    // Both parameters are reread whichever one changed, so a value of 0.75 gives 0.5.
    pendingX = 2.0f * xParameter.getValue() - 1.0f;
    pendingY = 2.0f * yParameter.getValue() - 1.0f;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updatePending = false;
        setControllerPosition (pendingX.load(), pendingY.load());
    }
    else
    {
        updatePending = true;
    }
}

void JoystickAttachment::timerCallback()
{
    // exchange clears the flag in the same step, so a change raised after it waits for the next
    // tick.
    if (updatePending.exchange (false))
        setControllerPosition (pendingX.load(), pendingY.load());
}

void JoystickAttachment::joystickMoved (JoystickController* c)
{
    if (updating || c != &controller)
        return;

    const auto p = controller.getPosition();
    xParameter.setValue ((p.x + 1.0f) * 0.5f);
    yParameter.setValue ((p.y + 1.0f) * 0.5f);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A round XY pad with a handle image. Its position is two values in -1..1
    (0 at the centre, y up); the mouse moves it on the disc, which maps onto the
    square of values. Listeners hear of moves at once or through an async update
    on the message thread.

    Threads: message thread only.
*/
class JoystickController : public juce::Component,
                           private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void joystickMoved (JoystickController*) = 0;
    };

    JoystickController() = default;
    ~JoystickController() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    juce::Point<float> getPosition() const noexcept { return position; }
    int getMargin() const noexcept { return margin; }
    const juce::Image& getHandleImage() const noexcept { return handleImage; }

    /** The half-size of the handle and the inset of the pad, in pixels. */
    void setMargin (int newMargin);
    void setHandleImage (const juce::Image&);

    /** Limits both to -1..1; a change is stored and told: not for dontSendNotification,
        at once for sendNotificationSync, else asynchronously. Repaints in every case. */
    void setPosition (float x, float y, juce::NotificationType);

    /** Tells the listeners as setPosition would, without moving. */
    void sendPositionChange (juce::NotificationType);

    /** Where the handle's centre is drawn for the current position. */
    juce::Point<float> getHandleCentre() const;

    void mouseDrag (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void handleAsyncUpdate() override;
    void callListeners();

    juce::Array<Listener*> listeners;
    juce::Point<float> position;
    juce::Image handleImage;
    int margin = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JoystickController)
};

/*
 * Implements a round XY pad. setPosition clamps a value to the square and notifies listeners
 * either directly or through the AsyncUpdater. Mouse drags are clamped to the disc and then mapped
 * onto the square, and painting maps the square back onto the disc to place the handle.
 */
#include "GUI/kit/JoystickController.h"

#include "GUI/kit/JoystickGeometry.h"

#include <cmath>

JoystickController::~JoystickController()
{
    // Drops any queued async notification so that none is delivered to a deleted pad.
    cancelPendingUpdate();
}

void JoystickController::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void JoystickController::removeListener (Listener* l)
{
    listeners.removeFirstMatchingValue (l);
}

void JoystickController::setMargin (int newMargin)
{
    // A negative margin is stored as 0.
    margin = juce::jmax (0, newMargin);
    repaint();
}

void JoystickController::setHandleImage (const juce::Image& image)
{
    handleImage = image;
    repaint();
}

void JoystickController::setPosition (float x, float y, juce::NotificationType notification)
{
    const auto limited = JoystickGeometry::clampToSquare (x, y);

    // An unchanged position tells no one but still repaints.
    if (limited != position)
    {
        position = limited;
        sendPositionChange (notification);
    }

    repaint();
}

void JoystickController::sendPositionChange (juce::NotificationType notification)
{
    if (notification == juce::dontSendNotification)
        return;

    if (notification == juce::sendNotificationSync)
    {
        // Any queued async call is dropped so the same move is not reported twice.
        cancelPendingUpdate();
        callListeners();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void JoystickController::handleAsyncUpdate()
{
    callListeners();
}

void JoystickController::callListeners()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->joystickMoved (this);
        // Clamping to the new size keeps the backward walk in range when a listener removes
        // itself.
        i = juce::jmin (i, listeners.size());
    }
}

juce::Point<float> JoystickController::getHandleCentre() const
{
    const auto s = getWidth() - 2 * margin;
    const auto disc = JoystickGeometry::squareToDisc (position.x, position.y);
    const auto half = (float) (s / 2);

    // Example: width 120 and margin 10 give s 100. Position (1, 0) maps to disc (1, 0) and a
    // centre of (110, 60). Pixel y falls as value y rises.
    return { (float) s * disc.x * 0.5f + half + (float) margin,
             half - (float) s * disc.y * 0.5f + (float) margin };
}

void JoystickController::mouseDrag (const juce::MouseEvent& e)
{
    const auto s = (float) (getWidth() - 2 * margin);

    // A zero, negative or NaN pad size ignores the drag.
    if (! (s > 0.0f))
        return;

    const auto x = ((float) e.x - (float) margin) / s * 2.0f - 1.0f;
    const auto y = 1.0f - ((float) e.y - (float) margin) / s * 2.0f;

    const auto onDisc = JoystickGeometry::clampToDisc (x, y);
    const auto square = JoystickGeometry::discToSquare (onDisc.x, onDisc.y);
    setPosition (square.x, square.y, juce::sendNotification);
}

bool JoystickController::hitTest (int x, int y)
{
    const auto halfW = getWidth() / 2;
    const auto halfH = getHeight() / 2;
    // The hit area is round, with a radius of half the width about the centre and the distance
    // truncated to whole pixels.
    return (int) std::hypot ((double) (halfW - x), (double) (halfH - y)) <= halfW;
}

void JoystickController::paint (juce::Graphics& g)
{
    if (! handleImage.isValid())
        return;

    const auto centre = getHandleCentre();

    g.setOpacity (1.0f);
    g.drawImage (handleImage, juce::Rectangle<float> (centre.x - (float) margin, centre.y - (float) margin, 2.0f * (float) margin, 2.0f * (float) margin),
                 juce::RectanglePlacement::stretchToFit);
}

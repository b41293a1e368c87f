/*
 * Implements the sub's settings store: the sine table is filled once at construction, and every
 * float setter goes through storeAndNotify, which writes the atomic and raises changePending only
 * when the value differs. The shared poller later calls deliverPendingNotifications on the message
 * thread, which turns a raised flag into one change message.
 */
#include "engine/ThudSub.h"

#include <cmath>

ThudSub::ThudSub()
{
    fillSineTable();
    // Registered only after the table is filled; the destructor removes it again.
    MessageThreadPoller::add (this);
}

ThudSub::~ThudSub()
{
    MessageThreadPoller::remove (this);
}

void ThudSub::deliverPendingNotifications()
{
    // exchange clears the flag, so several changes between two polls give a single message.
    if (changePending.exchange (false))
        sendSynchronousChangeMessage();
}

void ThudSub::fillSineTable()
{
    // Point i is the sine of i/1024 of one period; for example, point 256 is a quarter period,
    // giving 1.
    for (int i = 0; i < sineTableSize; ++i)
        sineTable[i] = std::sin ((float) i * 0.0009765625f * 6.2831855f);

    sineTable[sineTableSize] = sineTable[0];
}

float ThudSub::getPartialLevel (int partial) const noexcept
{
    jassert (juce::isPositiveAndBelow (partial, numPartials));
    return juce::isPositiveAndBelow (partial, numPartials) ? levels[partial].load() : 0.0f;
}

float ThudSub::getPartialRatio (int partial) const noexcept
{
    jassert (juce::isPositiveAndBelow (partial, numPartials));
    return juce::isPositiveAndBelow (partial, numPartials) ? ratios[partial].load() : 1.0f;
}

void ThudSub::storeAndNotify (std::atomic<float>& field, float value)
{
    // An equal value returns here, so sending the same value again raises no message.
    if (field.load() == value)
        return;

    field = value;
    changePending = true;
}

void ThudSub::setPartialLevel (int partial, float level)
{
    jassert (juce::isPositiveAndBelow (partial, numPartials));

    if (juce::isPositiveAndBelow (partial, numPartials))
        storeAndNotify (levels[partial], level);
}

void ThudSub::setPartialRatio (int partial, float ratio)
{
    jassert (juce::isPositiveAndBelow (partial, numPartials));

    // The ratio is floored at 1: 0.5 or 1 store 1, and 2.5 stores 2.5.
    if (juce::isPositiveAndBelow (partial, numPartials))
        storeAndNotify (ratios[partial], ratio > 1.0f ? ratio : 1.0f);
}

void ThudSub::setGain (float newGain) { storeAndNotify (gain, newGain); }
void ThudSub::setPan (float newPan) { storeAndNotify (pan, newPan); }
void ThudSub::setLengthMs (float newLengthMs) { storeAndNotify (lengthMs, newLengthMs); }
void ThudSub::setTune (float newTune) { storeAndNotify (tune, newTune); }

void ThudSub::setKeytrack (bool shouldTrack)
{
    // Stored without raising changePending, so a keytrack change alone sends no change message.
    keytrack = shouldTrack;
}

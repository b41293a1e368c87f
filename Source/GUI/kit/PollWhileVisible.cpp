/*
 * Drives a derived control's poll from a Timer that runs only while the watched component's
 * visible flag is set. The timer is started and stopped from the movement watcher's visibility
 * callback.
 */
#include "GUI/kit/PollWhileVisible.h"

PollWhileVisible::PollWhileVisible (juce::Component& watched, int interval, bool shouldPollAtOnce)
    : juce::ComponentMovementWatcher (&watched),
      intervalMs (interval),
      pollAtOnce (shouldPollAtOnce)
{
}

PollWhileVisible::~PollWhileVisible()
{
    stopTimer();
}

void PollWhileVisible::componentVisibilityChanged()
{
    if (getComponent()->isVisible())
    {
        if (pollAtOnce)
            poll();

        startTimer (intervalMs);
    }
    else
    {
        stopTimer();
    }
}

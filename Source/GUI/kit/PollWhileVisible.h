#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A base for controls that follow a value by polling it while they are shown.

    It watches the component it is given (normally the class that derives from
    it): when the showing state changes it polls at once (unless told to wait
    for the first tick) and then every interval while the component's own
    visible flag is set, and stops when that flag is cleared.

    Threads: message thread only.
*/
class PollWhileVisible : private juce::ComponentMovementWatcher,
                         private juce::Timer
{
public:
    ~PollWhileVisible() override;

    /** Called by the movement watcher when the showing state changes. */
    void componentVisibilityChanged() override;

    bool isPolling() const noexcept { return isTimerRunning(); }

protected:
    /** The component must be constructed already and outlive this base. */
    PollWhileVisible (juce::Component& watched, int intervalMs, bool pollAtOnce);

    /** One poll: what the timer does at every tick. */
    virtual void poll() = 0;

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void timerCallback() override { poll(); }

    const int intervalMs;
    const bool pollAtOnce;

    JUCE_DECLARE_NON_COPYABLE (PollWhileVisible)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Calls each listener of a component, from the last to the first, with the
    index clamped to the array at every step: a listener may remove itself or
    delete the component during its call, and the walk then stops. Message thread.
*/
template <typename Owner, typename ListenerType, typename Call>
void callListenersWhileAlive (Owner& owner, const juce::Array<ListenerType*>& listeners, Call&& call)
{
    juce::Component::SafePointer<Owner> alive (&owner);

    for (int i = listeners.size(); --i >= 0;)
    {
        if (alive == nullptr)
            return;

        if (i < listeners.size())
            call (*listeners.getUnchecked (i));
    }
}

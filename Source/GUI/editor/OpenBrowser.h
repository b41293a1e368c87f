#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The editor keeps one weak reference per kind of content browser; a browser
    lives in a call-out box and goes when the box closes. find() gives the
    browser the reference still holds, or null when it was deleted or is of
    another type.

    Threads: message thread only.
*/
struct OpenBrowser
{
    template <typename Browser>
    static Browser* find (const juce::Component::SafePointer<juce::Component>& reference)
    {
        return dynamic_cast<Browser*> (reference.getComponent());
    }
};

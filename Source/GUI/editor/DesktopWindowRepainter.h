#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Draws again what a window system without a compositor leaves undrawn. When
    a top-level window of the process (a menu, a file dialog, a call-out box on
    the desktop) closes, hides, moves or shrinks, the part of every other window
    it uncovered is repainted; a window that appears or changes size is drawn
    again whole, once it has its size on the screen.

    The window system asks for those areas itself, but JUCE reads that request
    from the X connection while it waits for its own (closing a window waits
    for the server): it then stays unread until the next event from the server,
    and the closed dialog stays drawn over the window until the mouse moves
    there. Repainting from here does not wait for that request.

    The same wait leaves keys and clicks unread: check() also has JUCE read
    what the X connection holds already (the X connection's own callback in
    JUCE's event loop, which returns at once when nothing waits), so Escape in
    a dialog just opened is not held until the next event.

    check() looks at the desktop's windows; the owner calls it often (the
    editor's timer). Threads: message thread only.
*/
class DesktopWindowRepainter
{
public:
    DesktopWindowRepainter() = default;

    /** Compares the desktop's windows with the last look and repaints what changed. */
    void check();

private:
    void readWaitingEvents();

    struct Seen
    {
        juce::Component::SafePointer<juce::Component> window;
        juce::Rectangle<int> bounds;   // on the screen, in logical pixels
    };

    std::vector<Seen> seen;

    JUCE_DECLARE_NON_COPYABLE (DesktopWindowRepainter)
};

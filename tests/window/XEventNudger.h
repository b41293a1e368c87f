#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace thud::test
{
/**
    A second X client that sends a window, and every window inside it, a message
    of no meaning, as the traffic of a desktop does: now, or every few
    milliseconds from a timer.

    JUCE 7.0.5 reads its X events only when its connection's socket becomes
    readable. An Xlib round trip made meanwhile (a pointer query, a property read)
    pulls the events already sent into Xlib's own queue, where they wait for the
    next event to arrive: a pointer move, a click, a drop message or the server's
    word that a picture was drawn (after which JUCE draws again) can wait there for
    ever on a virtual display where nothing else happens. On a desktop the next
    event comes within moments. A plug-in's window inside a host's belongs to the
    plug-in's own connection, hence the windows inside. The message names an atom of
    its own, which JUCE ignores.

    Threads: the message thread.
*/
class XEventNudger : private juce::Timer
{
public:
    XEventNudger();
    ~XEventNudger() override;

    /** Sends the message once to this window (an X window id) and the windows inside it. */
    void nudgeNow (unsigned long window);

    /** Keeps sending to this window from a timer; 0 stops. */
    void keepNudging (unsigned long window);

private:
    void timerCallback() override;

    struct Connection;
    std::unique_ptr<Connection> connection;
    unsigned long target = 0;
};
}

/*
 * Pokes an X window tree with meaningless client messages from a second X connection, so that
 * events another client has queued get fresh traffic after them. The constructor opens the display
 * and interns the atom; nudgeNow walks the tree once and flushes, and keepNudging repeats that
 * every 20 ms from the timer until given 0. If the display fails to open, both calls do nothing.
 */
#include "window/XEventNudger.h"

#include <X11/Xlib.h>

namespace thud::test
{
struct XEventNudger::Connection
{
    Display* display = nullptr;
    Atom nothing = 0;

    void send (Window window, int depth)
    {
        XEvent e {};
        e.xclient.type = ClientMessage;
        e.xclient.display = display;
        e.xclient.window = window;
        e.xclient.message_type = nothing;
        e.xclient.format = 32;
        XSendEvent (display, window, False, NoEventMask, &e);

        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // Windows down to depth 8 get a message, but the children of a window at depth 8 are not
        // queried.
        if (depth < 8 && XQueryTree (display, window, &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
                send (children[i], depth + 1);

            if (children != nullptr)
                XFree (children);
        }
    }
};

XEventNudger::XEventNudger() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    if (connection->display != nullptr)
        connection->nothing = XInternAtom (connection->display, "THUD_TEST_NOTHING", False);
}

XEventNudger::~XEventNudger()
{
    // The timer stops before the display closes, so no tick can send on a closed connection.
    stopTimer();

    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

void XEventNudger::nudgeNow (unsigned long window)
{
    if (window == 0 || connection->display == nullptr)
        return;

    connection->send ((Window) window, 0);
    XFlush (connection->display);
}

void XEventNudger::keepNudging (unsigned long window)
{
    target = window;

    if (target != 0 && connection->display != nullptr)
        startTimer (20);
    else
        stopTimer();
}

void XEventNudger::timerCallback()
{
    nudgeNow (target);
}
}

/*
 * Looks at the drag-and-drop selection from a separate X connection, the way a drop target would.
 * The constructor opens the display, makes an unmapped 1×1 window and interns the atoms.
 * requestUriList asks the owner to convert the selection into that window's THUD_PROBE property.
 * pollAnswer then reads the pending events without blocking until the matching SelectionNotify
 * arrives.
 */
#include "window/XdndProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace thud::test
{
struct XdndProbe::Connection
{
    Display* display = nullptr;
    Window window = 0;
    Atom selection = 0, uriList = 0, property = 0;
};

XdndProbe::XdndProbe() : connection (std::make_unique<Connection>())
{
    auto& c = *connection;
    c.display = XOpenDisplay (nullptr);

    // Without a display, isOpen is false and every other call returns early with 0, false or
    // nothing.
    if (c.display == nullptr)
        return;

    c.window = XCreateSimpleWindow (c.display, DefaultRootWindow (c.display), 0, 0, 1, 1, 0, 0, 0);
    c.selection = XInternAtom (c.display, "XdndSelection", False);
    c.uriList = XInternAtom (c.display, "text/uri-list", False);
    c.property = XInternAtom (c.display, "THUD_PROBE", False);
    XFlush (c.display);
}

XdndProbe::~XdndProbe()
{
    if (connection->display != nullptr)
    {
        XDestroyWindow (connection->display, connection->window);
        XCloseDisplay (connection->display);
    }
}

bool XdndProbe::isOpen() const noexcept
{
    return connection->display != nullptr;
}

unsigned long XdndProbe::selectionOwner() const
{
    return isOpen() ? (unsigned long) XGetSelectionOwner (connection->display, connection->selection) : 0;
}

void XdndProbe::requestUriList()
{
    auto& c = *connection;

    if (! isOpen())
        return;

    XConvertSelection (c.display, c.selection, c.uriList, c.property, c.window, CurrentTime);
    XFlush (c.display);
}

bool XdndProbe::pollAnswer (std::string& uriList)
{
    auto& c = *connection;

    if (! isOpen())
        return false;

    while (XPending (c.display) > 0)
    {
        XEvent event;
        XNextEvent (c.display, &event);

        // Unrelated events are discarded here, and the loop keeps reading until the queue is
        // empty.
        if (event.type != SelectionNotify || event.xselection.selection != c.selection)
            continue;

        uriList.clear();

        // None means the owner refused; the list stays empty, yet the answer still counts as
        // arrived.
        if (event.xselection.property != None)
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;

            // The True argument deletes the property as it is read, so a later request never finds
            // a stale answer.
            if (XGetWindowProperty (c.display, c.window, c.property, 0, 65536, True, AnyPropertyType,
                                    &type, &format, &count, &remaining, &data)
                    == Success
                && data != nullptr)
            {
                uriList.assign (reinterpret_cast<const char*> (data), count);
                XFree (data);
            }
        }

        return true;
    }

    return false;
}
}

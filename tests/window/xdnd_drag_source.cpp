// A file drag held over a window, as a file manager starts one, for screenshots of
// what a window shows while files are dragged over it: an X client that speaks
// the drag-and-drop protocol (XDND version 3) as the source.
//
//   xdnd_drag_source [--drop | --drop-when TRIGGER] WINDOW ROOT_X ROOT_Y FILE...
//
// It offers the files as "text/uri-list", enters WINDOW and moves to the point
// (ROOT_X, ROOT_Y) of the screen and answers the window's requests for the files.
// Without --drop it keeps the drag there until it gets SIGTERM or SIGINT, then
// leaves the window and ends. With --drop it drops the files there; with
// --drop-when it drops them once the file TRIGGER exists, so that a test can look
// at the window while the files hover for as long as it needs. Either ends when
// the window reports the drop finished (exit status 0), or after two minutes
// without that (status 1), a bound that only ends a failing run.
// Built by the screenshot scenario that uses it (g++ xdnd_drag_source.cpp -lX11)
// and by the tests' CMake (thud_xdnd_drag_source).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace
{
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int) { stopRequested = 1; }

struct Atoms
{
    Atom enter, position, status, leave, drop, finished, selection, actionCopy, uriList;

    explicit Atoms (Display* d)
        : enter (XInternAtom (d, "XdndEnter", False)),
          position (XInternAtom (d, "XdndPosition", False)),
          status (XInternAtom (d, "XdndStatus", False)),
          leave (XInternAtom (d, "XdndLeave", False)),
          drop (XInternAtom (d, "XdndDrop", False)),
          finished (XInternAtom (d, "XdndFinished", False)),
          selection (XInternAtom (d, "XdndSelection", False)),
          actionCopy (XInternAtom (d, "XdndActionCopy", False)),
          uriList (XInternAtom (d, "text/uri-list", False))
    {
    }
};

void send (Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent (d, target, False, NoEventMask, &e);
    XFlush (d);
}

std::string fileUri (const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";

    for (unsigned char c : path)
    {
        if (std::isalnum (c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri += (char) c;
        else
            uri += { '%', hex[c >> 4], hex[c & 15] };
    }

    return uri;
}
}

int main (int argc, char** argv)
{
    const bool dropAtOnce = argc > 1 && std::string (argv[1]) == "--drop";
    const bool dropOnTrigger = argc > 2 && std::string (argv[1]) == "--drop-when";
    const bool dropping = dropAtOnce || dropOnTrigger;
    const std::string trigger = dropOnTrigger ? argv[2] : "";
    const int first = dropOnTrigger ? 3 : dropAtOnce ? 2
                                                     : 1;

    if (argc < first + 4)
    {
        std::fprintf (stderr, "usage: %s [--drop] WINDOW ROOT_X ROOT_Y FILE...\n", argv[0]);
        return 2;
    }

    const auto target = (Window) std::strtoul (argv[first], nullptr, 0);
    const auto x = std::atoi (argv[first + 1]), y = std::atoi (argv[first + 2]);
    std::string list;

    for (int i = first + 3; i < argc; ++i)
        list += fileUri (argv[i]) + "\r\n";

    Display* d = XOpenDisplay (nullptr);

    if (d == nullptr)
    {
        std::fprintf (stderr, "no display\n");
        return 1;
    }

    std::signal (SIGTERM, requestStop);
    std::signal (SIGINT, requestStop);

    const Atoms atoms (d);
    const auto source = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (d, atoms.selection, source, CurrentTime);
    XChangeProperty (d, source, XInternAtom (d, "XdndTypeList", False), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&atoms.uriList), 1);

    // Version 3, three types at most, given in the message itself.
    send (d, target, atoms.enter, (long) source, 3L << 24, (long) atoms.uriList, 0, 0);

    // A few moves that end on the point: a target asks for the files on the first and
    // shows them from the next move after their answer. A target that is slow may take
    // every move before the answer, so each answer is followed by two more moves that
    // end on the point again, as a hand that never holds quite still.
    int moves = 0, ticks = 0, movesAfterAnswer = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (2);
    bool dropped = false, dropFinished = false, filesSent = false;
    const int fd = ConnectionNumber (d);

    while (! stopRequested && ! dropFinished)
    {
        while (XPending (d) > 0)
        {
            XEvent e;
            XNextEvent (d, &e);

            if (e.type == SelectionRequest)
            {
                const auto& r = e.xselectionrequest;
                XEvent reply {};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = None;

                if (r.target == atoms.uriList && r.property != None)
                {
                    XChangeProperty (d, r.requestor, r.property, atoms.uriList, 8, PropModeReplace,
                                     reinterpret_cast<const unsigned char*> (list.data()), (int) list.size());
                    reply.xselection.property = r.property;
                    filesSent = true;
                }

                XSendEvent (d, r.requestor, False, NoEventMask, &reply);
                XFlush (d);

                if (! dropped)
                    movesAfterAnswer = 2;
            }
            else if (e.type == ClientMessage && e.xclient.message_type == atoms.finished)
            {
                dropFinished = true;
            }
        }

        ++ticks;

        // Dropped only once the window has the files: the X server hands it the answer to
        // its request before the drop, so the drop never finds the window still asking.
        if (dropping && moves >= 8 && movesAfterAnswer == 0 && ! dropped && ticks > 12 && filesSent
            && (trigger.empty() || access (trigger.c_str(), F_OK) == 0))
        {
            send (d, target, atoms.drop, (long) source, 0, CurrentTime, 0, 0);
            dropped = true;
        }

        if (dropping && std::chrono::steady_clock::now() > giveUp)
            break;

        if (moves < 8)
        {
            const auto dx = moves < 7 ? 7 - moves : 0;
            send (d, target, atoms.position, (long) source, 0, ((long) (x - dx) << 16) | (long) y, CurrentTime, (long) atoms.actionCopy);
            ++moves;
        }
        else if (movesAfterAnswer > 0 && ! dropped)
        {
            --movesAfterAnswer;
            send (d, target, atoms.position, (long) source, 0, ((long) (x - movesAfterAnswer) << 16) | (long) y, CurrentTime, (long) atoms.actionCopy);
        }

        fd_set readable;
        FD_ZERO (&readable);
        FD_SET (fd, &readable);
        timeval wait { 0, 60000 };
        select (fd + 1, &readable, nullptr, nullptr, &wait);
    }

    if (! dropped)
        send (d, target, atoms.leave, (long) source, 0, 0, 0, 0);

    XDestroyWindow (d, source);
    XCloseDisplay (d);
    return dropping && ! dropFinished ? 1 : 0;
}

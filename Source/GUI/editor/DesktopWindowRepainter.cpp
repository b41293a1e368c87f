#include "GUI/editor/DesktopWindowRepainter.h"

#if JUCE_LINUX
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace
{
#if JUCE_LINUX
/** Whether a descriptor is a connection to an X server (its socket's peer is in .X11-unix). */
bool isXConnection (int fd)
{
    sockaddr_un peer {};
    socklen_t length = sizeof (peer);

    if (getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0 || peer.sun_family != AF_UNIX)
        return false;

    // An abstract name starts with a zero byte.
    const auto* path = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
    return std::string (path, strnlen (path, sizeof (peer.sun_path) - 1)).find (".X11-unix/X") != std::string::npos;
}
#endif
}

void DesktopWindowRepainter::readWaitingEvents()
{
#if JUCE_LINUX
    // Looked for each time: a descriptor's number may be another's once it is closed. JUCE's
    // callback for the X connection reads while events wait and returns when none does.
    for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (isXConnection (fd))
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
#endif
}

void DesktopWindowRepainter::check()
{
    readWaitingEvents();

    auto& desktop = juce::Desktop::getInstance();
    std::vector<Seen> now;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isVisible())
            now.push_back ({ window, window->getScreenBounds() });

    juce::RectangleList<int> uncovered;
    juce::Array<juce::Component*> redrawWhole;

    for (const auto& before : seen)
    {
        const auto still = std::find_if (now.begin(), now.end(), [&] (const Seen& s) { return s.window == before.window; });

        if (still == now.end())
        {
            uncovered.add (before.bounds);   // closed or hidden
            continue;
        }

        juce::RectangleList<int> left (before.bounds);
        left.subtract (still->bounds);
        uncovered.add (left);

        if (still->bounds.getWidth() != before.bounds.getWidth() || still->bounds.getHeight() != before.bounds.getHeight())
            redrawWhole.add (still->window.getComponent());
    }

    for (const auto& s : now)
        if (std::none_of (seen.begin(), seen.end(), [&] (const Seen& before) { return before.window == s.window; }))
            redrawWhole.add (s.window.getComponent());

    for (const auto& s : now)
    {
        auto* window = s.window.getComponent();

        if (redrawWhole.contains (window))
        {
            window->repaint();
            continue;
        }

        for (const auto& area : uncovered)
            if (const auto part = area.getIntersection (s.bounds); ! part.isEmpty())
                window->repaint (window->getLocalArea (nullptr, part));
    }

    seen = std::move (now);
}

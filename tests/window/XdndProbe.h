#pragma once

#include <memory>
#include <string>

namespace thud::test
{
/**
    A second X client on the same display that looks at a drag from the outside,
    as a drop target would: who owns the drag-and-drop selection, and what it
    holds as "text/uri-list". Its own connection and a window of its own that is
    never shown; nothing here waits.

    Threads: the thread that created it.
*/
class XdndProbe
{
public:
    XdndProbe();
    ~XdndProbe();

    bool isOpen() const noexcept;

    /** The window owning the selection "XdndSelection", 0 for none. */
    unsigned long selectionOwner() const;

    /** Asks the owner for the selection as "text/uri-list"; the answer comes in later. */
    void requestUriList();

    /** True once the answer arrived; then the list is in uriList (empty when refused). */
    bool pollAnswer (std::string& uriList);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
}

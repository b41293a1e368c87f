#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    An advisory lock (flock) that the processes updating one file take on a small
    file of its own beside it: the file they update is replaced by renaming, so a
    lock on it would go with the old copy.

    The lock file is created when missing and never deleted (deleting it would let
    two processes lock two different files). One that cannot be opened as a
    regular file (a folder or a link in its place, a folder without write access)
    leaves the lock unavailable, and the caller decides whether to go on without it.

    Threads: an object is used by one thread at a time; the lock is held until the
    object goes. The locks of two objects conflict even within one process.
*/
class FileLock
{
public:
    enum class State
    {
        locked,
        busy,         // another holder kept it for the whole wait
        unavailable   // there is no lock file to lock
    };

    /** Opens (or creates) the lock file; does not lock yet. */
    explicit FileLock (const juce::File& lockFile);

    /** Lets go of the lock. */
    ~FileLock();

    /** Takes the lock, waiting at most timeoutMs for another holder to let go (0: a
        single try). shouldStop, when given, is asked during the wait: true ends it (busy). */
    State tryLockFor (int timeoutMs, const std::function<bool()>& shouldStop = {});

private:
    int fd = -1;
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    An advisory lock (flock) that the processes updating one file take on a small
    file of its own beside it: the file they update is replaced by renaming, so a
    lock on it would go with the old copy. A folder can be locked the same way
    (Target::folder), which needs no file that could be missing or in the way.

    The lock file is created when missing and never deleted (deleting it would let
    two processes lock two different files). One this user may not write is
    opened for reading, which locks just as well. The three outcomes stay apart:
    the lock was had, another holder kept it (busy), or there is nothing to lock
    (unavailable). For the last, wasRefused() tells a place that cannot serve as
    a lock (a folder, a link, a FIFO or a file this user may not open in its
    place) from a call that failed and may succeed later (too many open files,
    an I/O error): only the first lets a caller do without this lock.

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
        unavailable   // there is nothing to lock: see wasRefused()
    };

    enum class Target
    {
        file,    // a lock file, created when missing
        folder   // an existing folder itself
    };

    /** Opens (or creates) the lock file; does not lock yet. */
    explicit FileLock (const juce::File& lockFile, Target target = Target::file);

    /** Lets go of the lock. */
    ~FileLock();

    /** Takes the lock, waiting at most timeoutMs for another holder to let go (0: a
        single try). shouldStop, when given, is asked during the wait: true ends it (busy). */
    State tryLockFor (int timeoutMs, const std::function<bool()>& shouldStop = {});

    /** True when the lock could not be opened because of what is in its place or its
        permissions; false when it was opened, or when the open failed for another reason. */
    bool wasRefused() const noexcept { return refused; }

private:
    int fd = -1;
    bool locked = false, refused = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};

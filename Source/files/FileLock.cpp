#include "files/FileLock.h"
#include "files/FileSafety.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Errors that come from what is at the path or from its permissions, not from a passing state. */
bool refusesLock (int error)
{
    return error == EISDIR || error == ELOOP || error == ENXIO || error == ENOTDIR || error == EACCES || error == EPERM
        || error == EROFS || error == ETXTBSY || error == ENAMETOOLONG;
}
}

FileLock::FileLock (const juce::File& lockFile, Target target)
{
    if (lockFile == juce::File() || ! FileSafety::isUsablePathText (lockFile.getFullPathName()))
    {
        refused = true;
        return;
    }

    const auto path = lockFile.getFullPathName().toStdString();

    if (target == Target::folder)
    {
        // flock needs no write access: a folder opened for reading is locked like a file.
        fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    else
    {
        // Non-blocking and never through a link, so that whatever sits in its place cannot make
        // opening wait or lead the file elsewhere; only a regular file is used.
        fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);

        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }

    if (fd < 0)
    {
        refused = refusesLock (errno);
        return;
    }

    struct stat info;

    const auto statFailed = ::fstat (fd, &info) != 0;

    if (statFailed || (target == Target::file && ! S_ISREG (info.st_mode)))
    {
        refused = ! statFailed;
        ::close (fd);
        fd = -1;
    }
}

FileLock::~FileLock()
{
    if (fd < 0)
        return;

    if (locked)
        ::flock (fd, LOCK_UN);

    ::close (fd);
}

FileLock::State FileLock::tryLockFor (int timeoutMs, const std::function<bool()>& shouldStop)
{
    if (fd < 0)
        return State::unavailable;

    if (locked)
        return State::locked;

    constexpr int retryIntervalMs = 5;
    const auto end = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return State::locked;
        }

        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK)
        {
            // A file system that cannot lock what was opened (a network folder and a file
            // opened for reading) never will; running out of locks may pass.
            refused = errno != ENOLCK;
            return State::unavailable;
        }

        if (juce::Time::getMillisecondCounterHiRes() >= end || (shouldStop != nullptr && shouldStop()))
            return State::busy;

        // flock has no timed form: the wait is a series of tries.
        juce::Thread::sleep (retryIntervalMs);
    }
}

#include "files/FileLock.h"
#include "files/FileSafety.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::FileLock (const juce::File& lockFile)
{
    if (lockFile == juce::File() || ! FileSafety::isUsablePathText (lockFile.getFullPathName()))
        return;

    // Non-blocking and never through a link, so that whatever sits in its place cannot make
    // opening wait or lead the file elsewhere; only a regular file is used.
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info;

    if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
    {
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
            return State::unavailable;

        if (juce::Time::getMillisecondCounterHiRes() >= end || (shouldStop != nullptr && shouldStop()))
            return State::busy;

        // flock has no timed form: the wait is a series of tries.
        juce::Thread::sleep (retryIntervalMs);
    }
}

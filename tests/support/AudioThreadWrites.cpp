#include "support/AudioThreadWrites.h"
#include "engine/AudioThreadMarker.h"

#include <atomic>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<int> writesFromAudioThread { 0 };
}

// Replaces the C library's write() for everything linked into the test program.
extern "C" ssize_t write (int fd, const void* data, size_t size)
{
    if (AudioThreadMarker::isCurrentThread())
        ++writesFromAudioThread;

    return (ssize_t)::syscall (SYS_write, fd, data, size);
}

namespace thud::test
{
int AudioThreadWrites::count() noexcept { return writesFromAudioThread.load(); }
void AudioThreadWrites::reset() noexcept { writesFromAudioThread = 0; }
}

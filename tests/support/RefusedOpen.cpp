#include "support/RefusedOpen.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace
{
// Each refusal gets a slot of its own, so that an open running on another thread never
// reads a path while it is written (a slot is written again only eight refusals later).
constexpr int slots = 8;
constexpr size_t maxPathBytes = 4096;
char refusedPaths[slots][maxPathBytes];
int refusedErrors[slots];
std::atomic<int> current { -1 }, next { 0 };

using OpenFunction = int (*) (const char*, int, ...);

OpenFunction systemOpen()
{
    static const auto function = reinterpret_cast<OpenFunction> (::dlsym (RTLD_NEXT, "open"));
    return function;
}
}

namespace thud::test
{
void RefusedOpen::refuse (const juce::String& path, int error)
{
    if (path.isEmpty())
    {
        current.store (-1);
        return;
    }

    const auto slot = next.fetch_add (1) % slots;
    std::strncpy (refusedPaths[slot], path.toRawUTF8(), maxPathBytes - 1);
    refusedPaths[slot][maxPathBytes - 1] = 0;
    refusedErrors[slot] = error;
    current.store (slot);
}
}

// The program's own open(), found before the C library's by every caller in the program.
extern "C" int open (const char* path, int flags, ...)
{
    mode_t mode = 0;

    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = (mode_t) va_arg (arguments, int);
        va_end (arguments);
    }

    const auto slot = current.load();

    if (slot >= 0 && std::strcmp (path, refusedPaths[slot]) == 0)
    {
        errno = refusedErrors[slot];
        return -1;
    }

    return systemOpen() (path, flags, mode);
}

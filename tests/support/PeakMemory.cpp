#include "PeakMemory.h"

#include <fstream>
#include <malloc.h>
#include <string>

namespace
{
/** A "VmRSS:"-style line of /proc/self/status in bytes; false when it is missing. */
bool readStatusKilobytes (const char* key, size_t& bytes)
{
    std::ifstream status ("/proc/self/status");
    std::string name;

    while (status >> name)
    {
        if (name == key)
        {
            size_t kilobytes = 0;

            if (! (status >> kilobytes))
                return false;

            bytes = kilobytes * 1024;
            return true;
        }

        status.ignore (1 << 16, '\n');
    }

    return false;
}
}

bool thud::test::PeakMemory::measure (const std::function<void()>& work, size_t& peakBytes)
{
    // Large blocks always get pages of their own (glibc would otherwise raise the limit after
    // a large block is freed and serve the next from memory that is still resident).
    mallopt (M_MMAP_THRESHOLD, 128 * 1024);
    malloc_trim (0);

    // "5" starts the peak of the resident set afresh from what is resident now.
    {
        std::ofstream clear ("/proc/self/clear_refs");
        clear << "5";

        if (! clear.flush())
            return false;
    }

    size_t before = 0, peak = 0;

    if (! readStatusKilobytes ("VmRSS:", before))
        return false;

    work();

    if (! readStatusKilobytes ("VmHWM:", peak))
        return false;

    peakBytes = peak > before ? peak - before : 0;
    return true;
}

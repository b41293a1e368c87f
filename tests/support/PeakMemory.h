#pragma once

#include <cstddef>
#include <functional>

namespace thud::test
{
/**
    The most memory a piece of work made this process hold at once: the peak of the
    resident set while it ran, over what was resident when it started. Memory freed
    before the start is handed back to the system first and large blocks always get
    fresh pages, so the work cannot reuse memory unseen; the figure counts whole pages
    and everything the process's other threads did meanwhile.

    Needs Linux's /proc/self/clear_refs and /proc/self/status: measure() returns false
    when they cannot be used.
*/
struct PeakMemory
{
    static bool measure (const std::function<void()>& work, size_t& peakBytes);
};
}

#pragma once

#include <string>

namespace thud::test
{
/**
    What the test programs count on a thread that AudioThreadMarker marks: every
    allocation and free (the global operator new and delete are replaced, and the
    malloc family is wrapped at link time: -Wl,--wrap in tests/CMakeLists.txt), every
    lock that had to wait (pthread_mutex_lock tried first; a read-write lock likewise),
    every condition wait, yield and sleep, and every write() (AudioThreadWrites: a
    posted message, a file or a pipe written).

    The wrapping reaches our code, JUCE's and the parts of the C++ library compiled into
    them (its templates and inline functions, std::mutex and the timed condition waits
    included); a call made inside a shared library (the C library's own use of malloc,
    std::condition_variable::wait without a time-out) is not seen. The counting itself
    neither allocates nor locks, so it works under AddressSanitizer and ThreadSanitizer,
    whose own functions the wrapped calls reach.

    Threads: any; the counts are atomics of the whole process.
*/
struct AudioThreadRules
{
    struct Counts
    {
        int allocations = 0, frees = 0, lockWaits = 0, conditionWaits = 0, yieldsAndSleeps = 0, writes = 0;
        // Blocking locks that happened to be free: no breach, but each one could have waited.
        int locksTakenAtOnce = 0;

        bool isClean() const noexcept
        {
            return allocations == 0 && frees == 0 && lockWaits == 0 && conditionWaits == 0 && yieldsAndSleeps == 0 && writes == 0;
        }

        std::string describe() const;
    };

    static Counts counts() noexcept;
    static void reset() noexcept;
};
}

/*
 * Counts the ways code on the thread AudioThreadMarker marks breaks real-time rules: allocating,
 * freeing, waiting on a lock or condition, yielding or sleeping. The C library calls arrive
 * through link-time wrapping, where each __wrap_ function counts and then calls its __real_
 * counterpart. The global operator new and delete are replaced here so that C++ allocations are
 * counted too. Every hook goes through count, which touches the counters only on the marked
 * thread, so other threads pass through unchanged. AudioThreadRules reads the per-rule atomics
 * together with AudioThreadWrites' count, and reset zeroes both.
 */
#include "support/AudioThreadRules.h"
#include "support/AudioThreadWrites.h"
#include "engine/AudioThreadMarker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace
{
// Each value indexes broken and numRules is the array's length, so a new rule must go before it.
enum Rule
{
    allocation,
    deallocation,
    lockWait,
    conditionWait,
    yieldOrSleep,
    lockTakenAtOnce,
    numRules
};

// Zero-initialized by the empty braces; bumped from any thread and read by counts().
std::atomic<int> broken[numRules] {};

// Out of line, so that a debugger can stop where a rule is broken: break on it and
// print the stack to find the call.
[[gnu::noinline]] void noteBroken (Rule rule) noexcept
{
    // Relaxed ordering: only the totals matter, and nothing else is ordered by this increment.
    broken[rule].fetch_add (1, std::memory_order_relaxed);
    // The empty asm with a memory clobber is a compiler barrier, so the function keeps a body of
    // its own to break on.
    asm volatile("" ::
                     : "memory");
}

inline void count (Rule rule) noexcept
{
    if (AudioThreadMarker::isCurrentThread())
        noteBroken (rule);
}
}

extern "C"
{
    // With -Wl,--wrap, the linker binds each __real_ name to the original function and sends
    // ordinary calls to the matching __wrap_ below.
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);
    void __real_free (void*);
    int __real_posix_memalign (void**, size_t, size_t);
    void* __real_aligned_alloc (size_t, size_t);
    int __real_pthread_mutex_lock (pthread_mutex_t*);
    int __real_pthread_mutex_trylock (pthread_mutex_t*);
    int __real_pthread_rwlock_rdlock (pthread_rwlock_t*);
    int __real_pthread_rwlock_tryrdlock (pthread_rwlock_t*);
    int __real_pthread_rwlock_wrlock (pthread_rwlock_t*);
    int __real_pthread_rwlock_trywrlock (pthread_rwlock_t*);
    int __real_pthread_cond_wait (pthread_cond_t*, pthread_mutex_t*);
    int __real_pthread_cond_timedwait (pthread_cond_t*, pthread_mutex_t*, const struct timespec*);
    int __real_pthread_cond_clockwait (pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*);
    int __real_sched_yield();
    int __real_nanosleep (const struct timespec*, struct timespec*);
    int __real_clock_nanosleep (clockid_t, int, const struct timespec*, struct timespec*);
    int __real_usleep (useconds_t);

// std::condition_variable::wait (std::unique_lock<std::mutex>&) and std::this_thread::sleep_for,
// which the C++ library keeps out of line.
#define THUD_CONDITION_WAIT _ZNSt18condition_variable4waitERSt11unique_lockISt5mutexE
#define THUD_SLEEP_FOR _ZNSt11this_thread11__sleep_forENSt6chrono8durationIlSt5ratioILl1ELl1EEEENS1_IlS2_ILl1ELl1000000000EEEE
// THUD_JOIN goes through THUD_JOIN_AGAIN so that an argument such as THUD_CONDITION_WAIT is
// expanded to its mangled name before ## pastes the prefix; pasting at once would join the macro's
// own name.
#define THUD_WRAPPED(name) THUD_JOIN (__wrap_, name)
#define THUD_REAL(name) THUD_JOIN (__real_, name)
#define THUD_JOIN(a, b) THUD_JOIN_AGAIN (a, b)
#define THUD_JOIN_AGAIN(a, b) a##b

    void THUD_REAL (THUD_CONDITION_WAIT) (std::condition_variable*, std::unique_lock<std::mutex>&);
    void THUD_REAL (THUD_SLEEP_FOR) (std::chrono::seconds, std::chrono::nanoseconds);

    void THUD_WRAPPED (THUD_CONDITION_WAIT) (std::condition_variable* condition, std::unique_lock<std::mutex>& lock)
    {
        count (conditionWait);
        THUD_REAL (THUD_CONDITION_WAIT)
        (condition, lock);
    }

    // sleep_for arrives here with its duration split into whole seconds and nanoseconds, as the
    // wrapped signature takes it.
    void THUD_WRAPPED (THUD_SLEEP_FOR) (std::chrono::seconds seconds, std::chrono::nanoseconds nanoseconds)
    {
        count (yieldOrSleep);
        THUD_REAL (THUD_SLEEP_FOR)
        (seconds, nanoseconds);
    }

    void* __wrap_malloc (size_t size)
    {
        count (allocation);
        return __real_malloc (size);
    }

    void* __wrap_calloc (size_t number, size_t size)
    {
        count (allocation);
        return __real_calloc (number, size);
    }

    void* __wrap_realloc (void* block, size_t size)
    {
        count (allocation);
        return __real_realloc (block, size);
    }

    void __wrap_free (void* block)
    {
        // free of a null pointer does nothing, so it is not counted.
        if (block != nullptr)
            count (deallocation);

        __real_free (block);
    }

    int __wrap_posix_memalign (void** block, size_t alignment, size_t size)
    {
        count (allocation);
        return __real_posix_memalign (block, alignment, size);
    }

    void* __wrap_aligned_alloc (size_t alignment, size_t size)
    {
        count (allocation);
        return __real_aligned_alloc (alignment, size);
    }

    int __wrap_pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // A lock taken at once is no wait; one held elsewhere is.
        if (AudioThreadMarker::isCurrentThread() && __real_pthread_mutex_trylock (mutex) == 0)
        {
            // A free mutex taken by trylock is recorded apart from waits: it did not block, but a
            // blocking lock on the audio thread could have.
            noteBroken (lockTakenAtOnce);
            return 0;
        }

        // Reached when the lock is held elsewhere or the caller is not the marked thread; count
        // ignores the latter, and the real lock then blocks as usual.
        count (lockWait);
        return __real_pthread_mutex_lock (mutex);
    }

    int __wrap_pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // A try-lock never waits, so it passes through uncounted.
        return __real_pthread_mutex_trylock (mutex);
    }

    int __wrap_pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        // Read-write locks follow the mutex rule but keep no count of locks taken at once.
        if (AudioThreadMarker::isCurrentThread() && __real_pthread_rwlock_tryrdlock (lock) == 0)
            return 0;

        count (lockWait);
        return __real_pthread_rwlock_rdlock (lock);
    }

    int __wrap_pthread_rwlock_tryrdlock (pthread_rwlock_t* lock)
    {
        return __real_pthread_rwlock_tryrdlock (lock);
    }

    int __wrap_pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        if (AudioThreadMarker::isCurrentThread() && __real_pthread_rwlock_trywrlock (lock) == 0)
            return 0;

        count (lockWait);
        return __real_pthread_rwlock_wrlock (lock);
    }

    int __wrap_pthread_rwlock_trywrlock (pthread_rwlock_t* lock)
    {
        return __real_pthread_rwlock_trywrlock (lock);
    }

    int __wrap_pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        count (conditionWait);
        return __real_pthread_cond_wait (condition, mutex);
    }

    int __wrap_pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        count (conditionWait);
        return __real_pthread_cond_timedwait (condition, mutex, until);
    }

    int __wrap_pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
    {
        count (conditionWait);
        return __real_pthread_cond_clockwait (condition, mutex, clock, until);
    }

    int __wrap_sched_yield()
    {
        count (yieldOrSleep);
        return __real_sched_yield();
    }

    int __wrap_nanosleep (const struct timespec* duration, struct timespec* remaining)
    {
        count (yieldOrSleep);
        return __real_nanosleep (duration, remaining);
    }

    int __wrap_clock_nanosleep (clockid_t clock, int flags, const struct timespec* until, struct timespec* remaining)
    {
        count (yieldOrSleep);
        return __real_clock_nanosleep (clock, flags, until, remaining);
    }

    int __wrap_usleep (useconds_t microseconds)
    {
        count (yieldOrSleep);
        return __real_usleep (microseconds);
    }
}

//==============================================================================
// The global operator new and delete of the test programs: the C++ library's own
// allocate in the shared library, out of the wrapping's reach.
namespace
{
void* allocateOrThrow (std::size_t size)
{
    // Counted before allocating, so a failed allocation still counts.
    count (allocation);

    // new of zero bytes must still return a distinct non-null pointer, so 0 is allocated as 1.
    if (auto* block = __real_malloc (size == 0 ? 1 : size))
        return block;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    count (allocation);
    void* block = nullptr;

    // posix_memalign rejects an alignment below sizeof (void*), so a request for 4 becomes 8 where
    // pointers are 8 bytes; it reports failure by a nonzero result.
    if (__real_posix_memalign (&block, std::max (sizeof (void*), (std::size_t) alignment), size == 0 ? 1 : size) == 0)
        return block;

    throw std::bad_alloc();
}

void release (void* block) noexcept
{
    if (block != nullptr)
        count (deallocation);

    __real_free (block);
}
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The aligned forms serve types aligned beyond the default and share the counted posix_memalign
// path.
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        // The nothrow forms reuse the throwing path and turn std::bad_alloc into nullptr.
        return allocateOrThrow (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateOrThrow (size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAlignedOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAlignedOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Every delete form ends in free, which releases blocks from both malloc and posix_memalign, so
// the size and alignment arguments go unused.
void operator delete (void* block) noexcept { release (block); }
void operator delete[] (void* block) noexcept { release (block); }
void operator delete (void* block, std::size_t) noexcept { release (block); }
void operator delete[] (void* block, std::size_t) noexcept { release (block); }
void operator delete (void* block, std::align_val_t) noexcept { release (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { release (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { release (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { release (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { release (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { release (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { release (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { release (block); }

//==============================================================================
namespace thud::test
{
// Each counter is loaded on its own, so counts taken while the marked thread runs may mix moments.
AudioThreadRules::Counts AudioThreadRules::counts() noexcept
{
    Counts c;
    c.allocations = broken[allocation].load();
    c.frees = broken[deallocation].load();
    c.lockWaits = broken[lockWait].load();
    c.conditionWaits = broken[conditionWait].load();
    c.yieldsAndSleeps = broken[yieldOrSleep].load();
    c.locksTakenAtOnce = broken[lockTakenAtOnce].load();
    // write() is counted apart, in AudioThreadWrites, and merged here.
    c.writes = AudioThreadWrites::count();
    return c;
}

void AudioThreadRules::reset() noexcept
{
    // Zeroes every rule and then the write count; this is not atomic as a whole, so a breach
    // during reset may survive in one counter.
    for (auto& b : broken)
        b = 0;

    AudioThreadWrites::reset();
}

std::string AudioThreadRules::Counts::describe() const
{
    // locksTakenAtOnce comes last and in brackets, as Counts::isClean ignores it.
    return "allocations " + std::to_string (allocations) + ", frees " + std::to_string (frees) + ", locks waited for "
        + std::to_string (lockWaits) + ", condition waits " + std::to_string (conditionWaits) + ", yields and sleeps "
        + std::to_string (yieldsAndSleeps) + ", writes " + std::to_string (writes)
        + " (locks taken at once: " + std::to_string (locksTakenAtOnce) + ")";
}
}

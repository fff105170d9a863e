/*
 * Replaces the global operator new and delete with versions built on malloc and free that keep a
 * tally per thread. A counter notes the tally when it is built, and count() gives the rise since
 * then. Both variables are thread-local, so a counter must be built, read and destroyed on one
 * thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Sanitizers replace the allocator themselves; counting is left to them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRUX_COUNTING_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GRUX_COUNTING_NEW 0
#endif
#endif
#ifndef GRUX_COUNTING_NEW
#define GRUX_COUNTING_NEW 1
#endif

namespace
{
thread_local int allocationsOnThisThread = 0;
thread_local int liveCounters = 0;

void* countedAllocation (std::size_t size) noexcept
{
    // Counted before malloc runs, so a failed request counts too.
    if (liveCounters > 0)
        ++allocationsOnThisThread;

    // malloc (0) may return null, which operator new would report as bad_alloc.
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
    : countAtStart (allocationsOnThisThread)
{
    ++liveCounters;
}

AllocationCounter::~AllocationCounter()
{
    --liveCounters;
}

int AllocationCounter::count() const noexcept
{
    // The tally is never reset, so counters can nest: if one starts at 5 and another at 7, a tally
    // of 8 gives 3 and 1.
    return allocationsOnThisThread - countAtStart;
}

bool AllocationCounter::isAvailable() noexcept
{
    return GRUX_COUNTING_NEW != 0;
}

#if GRUX_COUNTING_NEW

// Every plain form of new and delete, so that allocation and release always
// pair malloc with free.
void* operator new (std::size_t size)
{
    if (auto* p = countedAllocation (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Forwarding counts the request once and keeps the throw on failure.
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocation (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocation (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    std::free (p);
}

#endif

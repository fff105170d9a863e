#pragma once

/** Counts the heap allocations made through operator new on the calling
    thread while an instance is alive. The test binary that includes
    AllocationCounter.cpp routes every plain operator new through it.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    int count() const noexcept;

    /** False where the counting operator new is left out (sanitizer builds
        bring their own allocator). */
    static bool isAvailable() noexcept;

private:
    int countAtStart;
};

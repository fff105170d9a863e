/*
 * Measures processor time rather than elapsed time, so time a thread spends waiting or asleep does
 * not count; the cost of some work is the difference between two readings.
 */
#pragma once

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <ctime>
#include <sys/resource.h>
#endif

/** CPU time spent so far by the calling thread, in seconds. */
inline double threadCpuSeconds()
{
#if JUCE_WINDOWS
    FILETIME creation, exit, kernel, user;
    GetThreadTimes (GetCurrentThread(), &creation, &exit, &kernel, &user);
    /* A FILETIME counts 100 ns ticks in two 32-bit halves, so the high half is widened before the
       shift: high 1 and low 0 give 4294967296 ticks, about 429.5 s. */
    const auto ticks = [] (FILETIME t)
    { return ((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return (double)(ticks (kernel) + ticks (user)) * 1.0e-7;
#else
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
#endif
}

/** CPU time spent so far by the whole process (every thread), in seconds. */
inline double processCpuSeconds()
{
#if JUCE_WINDOWS
    FILETIME creation, exit, kernel, user;
    GetProcessTimes (GetCurrentProcess(), &creation, &exit, &kernel, &user);
    const auto ticks = [] (FILETIME t)
    { return ((unsigned long long)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return (double)(ticks (kernel) + ticks (user)) * 1.0e-7;
#else
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (timeval t) { return (double)t.tv_sec + (double)t.tv_usec * 1.0e-6; };
    /* User and system time are added, matching the kernel and user sum on Windows. */
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
#endif
}

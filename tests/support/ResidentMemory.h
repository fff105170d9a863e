#pragma once

#include <juce_core/juce_core.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

/** The process's resident memory in kilobytes (Linux), 0 where unknown. */
inline long residentKilobytes()
{
    juce::StringArray lines;
    juce::File ("/proc/self/status").readLines (lines);

    for (const auto& line : lines)
        if (line.startsWith ("VmRSS:"))
            return (long)line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return 0;
}

/** The heap memory the process holds allocated, in kilobytes (glibc), 0
    where unknown. Unlike the resident size, it does not move when the
    allocator keeps freed pages for later: after freeing a large block, glibc
    serves the next ones from its heap instead of fresh mappings, and the
    resident size can then step up by a block's size once. */
inline long allocatedKilobytes()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    const auto info = mallinfo2();
    return (long)((info.uordblks + info.hblkhd) / 1024);
#else
    return 0;
#endif
}

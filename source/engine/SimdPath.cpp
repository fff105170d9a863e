/*
 * Decides which instruction paths can run here and picks the fastest, combining what the build
 * supports with what the processor reports.
 */
#include "SimdPath.h"

#include "CrossoverKernels.h"
#include "Lanes.h"

bool isAvailable (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::plain:
            return true;
        // Settled when the file is compiled, by the lane macros, so nothing is asked at run time.
        case SimdPath::fourLanes:
#if GRUX_LANES_SSE2 || GRUX_LANES_NEON
            return true;
#else
            return false;
#endif
        case SimdPath::avx2:
        {
            // Asked once: the processor does not change under a running host.
            static const bool available = crossover_kernels::haveAvx2Kernels();
            return available;
        }
    }

    return false;
}

SimdPath fastestSimdPath() noexcept
{
    // The order is the preference: eight lanes are tried before four.
    for (const auto path : { SimdPath::avx2, SimdPath::fourLanes })
        if (isAvailable (path))
            return path;

    // The plain path is available in every build, so it needs no check.
    return SimdPath::plain;
}

const char* nameOf (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::plain:
            return "plain";
        case SimdPath::fourLanes:
            return lanes::FourLaneIsa::name;
        case SimdPath::avx2:
            return "AVX2";
    }

    return "";
}

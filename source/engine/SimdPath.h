#pragma once

/** The instructions the engine computes with. Every path gives bit-identical
    output; they differ only in speed. The fastest one the processor has is
    the default, and tests and benchmarks can choose any available one. */
enum class SimdPath
{
    plain,     // portable C++, one value at a time
    fourLanes, // SSE2 on x86-64, NEON on 64-bit ARM
    avx2       // eight lanes (crossover, dynamics, blend), on x86-64 processors that have AVX2
};

bool isAvailable (SimdPath path) noexcept;
SimdPath fastestSimdPath() noexcept;
const char* nameOf (SimdPath path) noexcept;

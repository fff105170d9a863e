// The crossover kernels with eight-lane AVX2 arithmetic (plain adds and
// multiplies, never fused), for processors that have it. This file alone is
// compiled for AVX2; everything in it that is not the two entry points stays
// in an anonymous namespace and works on raw pointers, so no code compiled
// for AVX2 can be picked by the linker in place of the portable code.

#include "CrossoverKernels.h"

// Built where the compiler was asked for AVX2 (GCC and Clang on x86-64).
#if defined(__AVX2__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace
{
struct Avx2Isa
{
    using F = __m256;

    static F load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static F fill (float x) noexcept { return _mm256_set1_ps (x); }
    static void store (float* p, F a) noexcept { _mm256_storeu_ps (p, a); }
    static F add (F a, F b) noexcept { return _mm256_add_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm256_mul_ps (a, b); }
};
} // namespace

namespace crossover_kernels
{
Kernels avx2Kernels() noexcept
{
    // 32 lanes at once: four accumulators per filter fill half the registers.
    return kernelsFor<Avx2Isa, 8, 32>();
}

bool haveAvx2Kernels() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
} // namespace crossover_kernels

#else

namespace crossover_kernels
{
Kernels avx2Kernels() noexcept
{
    return {};
}

bool haveAvx2Kernels() noexcept
{
    return false;
}
} // namespace crossover_kernels

#endif

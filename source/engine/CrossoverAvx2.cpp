// The crossover kernels with eight-lane AVX2 arithmetic (plain adds and
// multiplies, never fused), for processors that have it. Compiled for AVX2;
// everything in it that is not the two entry points is instantiated on a
// type of an anonymous namespace and works on raw pointers, so no code
// compiled for AVX2 can be picked by the linker in place of the portable code.

#include "CrossoverKernels.h"

// Built where the compiler was asked for AVX2 (GCC and Clang on x86-64).
#if defined(__AVX2__) && (defined(__GNUC__) || defined(__clang__))

#include "Avx2Lanes.h"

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

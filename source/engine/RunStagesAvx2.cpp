// A run's input and what follows the crossover (the band dynamics and the
// blend) with eight-lane AVX2 arithmetic, for processors that have it.
// Compiled for AVX2, like the crossover kernels; its entry points return
// instantiations on a type of an anonymous namespace, so nothing built here
// can stand in for shared portable code.

#include "AfterCrossover.h"
#include "RunInput.h"

#if defined(__AVX2__) && (defined(__GNUC__) || defined(__clang__))

#include "Avx2Lanes.h"

namespace after_crossover
{
Function avx2Function() noexcept
{
    return functionFor<Avx2Isa>();
}
} // namespace after_crossover

namespace run_input
{
Function avx2Function() noexcept
{
    return functionFor<Avx2Isa>();
}
} // namespace run_input

#else

namespace after_crossover
{
Function avx2Function() noexcept
{
    return nullptr;
}
} // namespace after_crossover

namespace run_input
{
Function avx2Function() noexcept
{
    return nullptr;
}
} // namespace run_input

#endif

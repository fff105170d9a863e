#pragma once

// A run's input into the crossover's history: every sample made safe (not a
// number or infinite becomes 0, and anything beyond 1e15 is limited to it)
// and written twice, half the ring apart, so that the history of any run can
// be read in one piece. Written once for every instruction set.

#include "Lanes.h"

#include <limits>

namespace run_input
{
/** Far beyond any real signal (300 dB over full scale), yet small enough
    that no gain the engine can apply overflows a float. */
inline constexpr float maxMagnitude = 1.0e15f;

template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F safe (typename Isa::F x) noexcept
{
    const auto magnitude = Isa::fromBits (Isa::bitAnd (Isa::bits (x), Isa::fill ((int32_t)0x7fffffff)));
    const auto finite = Isa::greaterOrEqual (Isa::fill (std::numeric_limits<float>::max()), magnitude);
    return Isa::min (Isa::max (Isa::select (finite, x, Isa::fill (0.0f)), Isa::fill (-maxMagnitude)),
                     Isa::fill (maxMagnitude));
}

/** `length` samples of `input`, made safe, into both `first` and `second`. */
template <typename Isa>
void write (const float* input, float* first, float* second, int length) noexcept
{
    int k = 0;

    for (; k + Isa::width <= length; k += Isa::width)
    {
        const auto x = safe<Isa> (Isa::load (input + k));
        Isa::store (first + k, x);
        Isa::store (second + k, x);
    }

    for (; k < length; ++k)
        first[k] = second[k] = safe<lanes::PlainIsa> (lanes::PlainIsa::fill (input[k])).v[0];
}

using Function = void (*) (const float* input, float* first, float* second, int length) noexcept;

template <typename Isa>
Function functionFor() noexcept
{
    return [] (const float* input, float* first, float* second, int length) noexcept
    { write<Isa> (input, first, second, length); };
}

/** The eight-lane build, where the build has it (else nullptr); only for
    processors with AVX2. */
Function avx2Function() noexcept;
} // namespace run_input

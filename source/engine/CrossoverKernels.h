#pragma once

// Both crossover low-passes for a run of consecutive samples, in one pass
// over the taps. Lane k of a run is the sample whose newest input is
// history[512 + k]; each lane adds its taps in ascending order in single
// precision, exactly as one sample filtered alone, so the results do not
// depend on how many lanes an instruction set holds.
//
// Templates over an instruction set with a float vector F of `width` lanes
// (load, fill, store, add, mul). They take raw pointers only, so that an
// instantiation for a wider instruction set can live in a file of its own.

#include "LowPassDesign.h"
#include "RunLength.h"

#include <cstddef>

namespace crossover_kernels
{
/** A run's history: the 512 inputs before its first sample, then its own. */
inline constexpr int historyLength = 2 * lowPassCentreTap + maxRunLength;

/** The filters' outputs for one run: lane k of each array is sample k. */
struct RunOutput
{
    float lowPassLow[maxRunLength];
    float lowPassHigh[maxRunLength];
};

/** Both filters for `runLength` lanes, the taps coming from `Taps`: tap m
    of group g of each filter (`low`/`high` (m, g)) and the centre tap of
    lane k (`lowCentre`/`highCentre` (k)). */
template <typename Isa, int width, int runLength, typename Taps>
void filterRun (const float* history, const Taps& taps, float* lowPassLow, float* lowPassHigh) noexcept
{
    using F = typename Isa::F;
    constexpr std::size_t groups = runLength / width;
    static_assert (groups * width == runLength);

    F lowSums[groups], highSums[groups];

    for (std::size_t g = 0; g < groups; ++g)
        lowSums[g] = highSums[g] = Isa::fill (0.0f);

    for (int m = 0; m < lowPassCentreTap; ++m)
    {
        const float* newer = history + 2 * lowPassCentreTap - m; // d(m)
        const float* older = history + m;                        // d(512 - m)

        for (std::size_t g = 0; g < groups; ++g)
        {
            const F pair = Isa::add (Isa::load (newer + g * width), Isa::load (older + g * width));
            lowSums[g] = Isa::add (lowSums[g], Isa::mul (taps.low (m, g), pair));
            highSums[g] = Isa::add (highSums[g], Isa::mul (taps.high (m, g), pair));
        }
    }

    for (std::size_t g = 0; g < groups; ++g)
    {
        Isa::store (lowPassLow + g * width, lowSums[g]);
        Isa::store (lowPassHigh + g * width, highSums[g]);
    }

    for (int k = 0; k < runLength; ++k)
    {
        const float centre = history[lowPassCentreTap + k];
        lowPassLow[k] = centre * taps.lowCentre (k) + lowPassLow[k];
        lowPassHigh[k] = centre * taps.highCentre (k) + lowPassHigh[k];
    }
}

/** All lanes share one pair of kernels (the stored halves, 257 taps each). */
template <typename Isa, int width>
struct SharedTaps
{
    const float *lowKernel, *highKernel;

    typename Isa::F low (int m, std::size_t) const noexcept { return Isa::fill (lowKernel[m]); }
    typename Isa::F high (int m, std::size_t) const noexcept { return Isa::fill (highKernel[m]); }
    float lowCentre (int) const noexcept { return lowKernel[lowPassCentreTap]; }
    float highCentre (int) const noexcept { return highKernel[lowPassCentreTap]; }
};

/** Every lane has kernels of its own, as while the coefficients glide:
    tap m of lane k is at laneKernels[m * maxRunLength + k]. */
template <typename Isa, int width>
struct LaneTaps
{
    const float *lowKernels, *highKernels;

    typename Isa::F low (int m, std::size_t g) const noexcept
    {
        return Isa::load (lowKernels + m * maxRunLength + (int)g * width);
    }
    typename Isa::F high (int m, std::size_t g) const noexcept
    {
        return Isa::load (highKernels + m * maxRunLength + (int)g * width);
    }
    float lowCentre (int k) const noexcept { return lowKernels[lowPassCentreTap * maxRunLength + k]; }
    float highCentre (int k) const noexcept { return highKernels[lowPassCentreTap * maxRunLength + k]; }
};

/** Steps one gliding kernel (257 taps) once per sample of a run and lays
    each sample's taps out as the lanes of `laneKernels` (tap m of lane k at
    [m * maxRunLength + k]), exactly as stepping it one sample at a time would:
    `kernel` += `steps` per sample, and on the glide's last sample the
    kernel lands on `target`. Lanes past the glide keep the last taps.
    Four taps are stepped at a time and turned into four lanes each. */
template <typename Isa>
void layOutGlide (float* kernel, const float* steps, const float* target, float* laneKernels, int length,
                  int glideSamplesLeft) noexcept
{
    using F = typename Isa::F;
    const int gliding = length < glideSamplesLeft ? length : glideSamplesLeft;
    const int landing = glideSamplesLeft - 1; // the sample that lands on the target

    for (int m = 0; m < lowPassCentreTap; m += 4)
    {
        F taps = Isa::load (kernel + m);
        const F step = Isa::load (steps + m);
        const F landed = Isa::load (target + m);

        for (int k = 0; k < maxRunLength; k += 4)
        {
            F samples[4];

            for (int j = 0; j < 4; ++j)
            {
                if (k + j < gliding)
                    taps = k + j == landing ? landed : Isa::add (taps, step);

                samples[j] = taps;
            }

            Isa::transpose (samples[0], samples[1], samples[2], samples[3]);

            for (int j = 0; j < 4; ++j)
                Isa::store (laneKernels + (m + j) * maxRunLength + k, samples[j]);
        }

        Isa::store (kernel + m, taps);
    }

    // The centre tap, on its own.
    auto centre = kernel[lowPassCentreTap];
    float* centreLanes = laneKernels + lowPassCentreTap * maxRunLength;

    for (int k = 0; k < maxRunLength; ++k)
    {
        if (k < gliding)
            centre = k == landing ? target[lowPassCentreTap] : centre + steps[lowPassCentreTap];

        centreLanes[k] = centre;
    }

    kernel[lowPassCentreTap] = centre;
}

/** A whole run of maxRunLength lanes, for one instruction set. */
struct Kernels
{
    void (*shared) (const float* history, const float* lowKernel, const float* highKernel, float* lowPassLow,
                    float* lowPassHigh) noexcept;
    void (*perLane) (const float* history, const float* lowKernels, const float* highKernels,
                     float* lowPassLow, float* lowPassHigh) noexcept;
};

/** A run through kernels of `width` lanes, in pieces of `piece` lanes (as
    many accumulators as the instruction set's registers hold). */
template <typename Isa, int width, int piece>
Kernels kernelsFor() noexcept
{
    static_assert (maxRunLength % piece == 0);

    return { [] (const float* history, const float* lowKernel, const float* highKernel, float* low,
                 float* high) noexcept
             {
                 for (int start = 0; start < maxRunLength; start += piece)
                     filterRun<Isa, width, piece> (history + start,
                                                   SharedTaps<Isa, width> { lowKernel, highKernel },
                                                   low + start, high + start);
             },
             [] (const float* history, const float* lowKernels, const float* highKernels, float* low,
                 float* high) noexcept
             {
                 for (int start = 0; start < maxRunLength; start += piece)
                     filterRun<Isa, width, piece> (
                         history + start, LaneTaps<Isa, width> { lowKernels + start, highKernels + start },
                         low + start, high + start);
             } };
}

/** The eight-lane kernels, where the build and the processor have them. */
Kernels avx2Kernels() noexcept;
bool haveAvx2Kernels() noexcept;
} // namespace crossover_kernels

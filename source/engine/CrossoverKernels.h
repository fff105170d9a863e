#pragma once

// Both crossover low-passes for a run of consecutive samples, in one pass
// over the taps. Lane k of a run is the sample whose newest input is
// history[512 + k]; each lane adds its taps in ascending order in single
// precision, exactly as one sample filtered alone, so the results do not
// depend on how many lanes an instruction set holds, nor on how the taps and
// the lanes are split into blocks.
//
// Templates over an instruction set with a float vector F of `width` lanes
// (load, fill, store, add, mul). They take raw pointers only, so that an
// instantiation for a wider instruction set can live in a file of its own.

#include "Lanes.h"
#include "LowPassDesign.h"
#include "RunLength.h"
#include "SimdPath.h"

#include <cstddef>
#include <type_traits>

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

/** Every tap but the centre of both filters for `runLength` lanes, added
    to the sums, the taps coming from `Taps`: tap m of group g of each filter
    (`low`/`high` (m, g)). */
template <typename Isa, int width, int runLength, typename Taps>
GRUX_ALWAYS_INLINE void addTaps (const float* history, const Taps& taps,
                                 typename Isa::F (&lowSums)[(std::size_t) (runLength / width)],
                                 typename Isa::F (&highSums)[(std::size_t) (runLength / width)]) noexcept
{
    using F = typename Isa::F;
    constexpr std::size_t groups = runLength / width;
    static_assert (groups * width == runLength);

    for (int m = 0; m < lowPassCentreTap; ++m)
    {
        const float* newer = history + 2 * lowPassCentreTap - m; // d(m)
        const float* older = history + m;                        // d(512 - m)

        // The pair first, then its product with the tap, then the sum, each
        // rounded to single precision on its own.
        for (std::size_t g = 0; g < groups; ++g)
        {
            const F pair = Isa::add (Isa::load (newer + g * width), Isa::load (older + g * width));
            lowSums[g] = Isa::add (lowSums[g], Isa::mul (taps.low (m, g), pair));
            highSums[g] = Isa::add (highSums[g], Isa::mul (taps.high (m, g), pair));
        }
    }
}

/** The centre tap of lane k (`lowCentre`/`highCentre` (k)), added last. */
template <int runLength, typename Taps>
GRUX_ALWAYS_INLINE void addCentreTaps (const float* history, const Taps& taps, float* lowPassLow,
                                       float* lowPassHigh) noexcept
{
    for (int k = 0; k < runLength; ++k)
    {
        const float centre = history[lowPassCentreTap + k];
        lowPassLow[k] = centre * taps.lowCentre (k) + lowPassLow[k];
        lowPassHigh[k] = centre * taps.highCentre (k) + lowPassHigh[k];
    }
}

/** Both filters for `runLength` lanes, all taps at once. */
template <typename Isa, int width, int runLength, typename Taps>
void filterRun (const float* history, const Taps& taps, float* lowPassLow, float* lowPassHigh) noexcept
{
    constexpr std::size_t groups = runLength / width;
    typename Isa::F lowSums[groups], highSums[groups];

    for (std::size_t g = 0; g < groups; ++g)
        lowSums[g] = highSums[g] = Isa::fill (0.0f);

    addTaps<Isa, width, runLength> (history, taps, lowSums, highSums);

    for (std::size_t g = 0; g < groups; ++g)
    {
        Isa::store (lowPassLow + g * width, lowSums[g]);
        Isa::store (lowPassHigh + g * width, highSums[g]);
    }

    addCentreTaps<runLength> (history, taps, lowPassLow, lowPassHigh);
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

//==============================================================================
// While the coefficients glide they change at every sample, so each sample
// of a run has kernels of its own. A run is filtered a group of `width`
// samples at a time: each block of `width` taps of a moving set is stepped
// through the group's samples (the taps side by side in the lanes), turned
// so that the lanes are the samples, and used at once for both channels,
// never stored. A set whose steps are all zero and which sits on its target
// keeps its coefficients through the glide and is filtered with shared taps.

/** One run of a glide: each set's coefficients in use (stepped through the
    run), its steps, its target and whether it moves, the samples of the glide
    left before the run and the run's length. */
struct Glide
{
    float* kernels[2];
    const float* steps[2];
    const float* targets[2];
    bool moving[2];
    int samplesLeft;
    int length;
    float* centres; // two sets of maxRunLength: each lane's centre tap
};

/** The samples of a run that step the glide, the one that lands on the
    target (none when it lies beyond them), and the lanes to filter: the
    run's length rounded up to whole pieces of `piece` lanes. */
struct GlideSpan
{
    int gliding, landing, lanes;

    GlideSpan (const Glide& glide, int piece) noexcept
        : gliding (glide.length < glide.samplesLeft ? glide.length : glide.samplesLeft)
        , landing (glide.samplesLeft - 1)
        , lanes ((glide.length + piece - 1) / piece * piece)
    {
    }

    /** One sample's step of a coefficient (or of a vector of them). */
    template <typename Value, typename Add>
    GRUX_ALWAYS_INLINE Value step (int k, Value value, Value stepValue, Value target, Add add) const noexcept
    {
        if (k >= gliding)
            return value;

        return k == landing ? target : add (value, stepValue);
    }
};

/** Rows become columns, for a square of `Isa::width` vectors. */
template <typename Isa>
GRUX_ALWAYS_INLINE void transposeSquare (typename Isa::F (&rows)[(std::size_t)Isa::width]) noexcept
{
    if constexpr (Isa::width == 4)
        Isa::transpose (rows[0], rows[1], rows[2], rows[3]);
    else
        Isa::transpose (rows);
}

/** Taps m to m + `Isa::width` of a gliding kernel stepped through the
    `Isa::width` samples from k, exactly as stepping it one sample at a time
    would: `kernel` += `steps` per sample, and on the glide's last sample the
    kernel lands on `target`; past the glide the taps stay. Tap m + j of
    sample k + i comes out as lane i of `lanes[j]`; the kernel holds the taps
    reached, for the next group of samples to go on from. */
template <typename Isa>
GRUX_ALWAYS_INLINE void stepTapBlock (float* kernel, const float* steps, const float* target,
                                      const GlideSpan& span, int m, int k,
                                      typename Isa::F (&lanes)[(std::size_t)Isa::width]) noexcept
{
    using F = typename Isa::F;
    const auto add = [] (F a, F b) { return Isa::add (a, b); };
    F taps = Isa::load (kernel + m);
    const F step = Isa::load (steps + m);
    const F landed = Isa::load (target + m);

    for (int i = 0; i < Isa::width; ++i)
        lanes[(std::size_t)i] = taps = span.step (k + i, taps, step, landed, add);

    transposeSquare<Isa> (lanes);
    Isa::store (kernel + m, taps);
}

/** The centre tap of a gliding kernel, stepped through the run. */
inline void stepCentre (float* kernel, const float* steps, const float* target, const GlideSpan& span,
                        float* centres) noexcept
{
    auto centre = kernel[lowPassCentreTap];

    for (int k = 0; k < span.lanes; ++k)
        centres[k] = centre = span.step (k, centre, steps[lowPassCentreTap], target[lowPassCentreTap],
                                         [] (float a, float b) { return a + b; });

    kernel[lowPassCentreTap] = centre;
}

/** A run of a glide for every channel, a group of `Isa::width` samples at
    a time (the lanes up to a whole number of pieces of `piece`). Each lane
    adds its taps in ascending order, as the shared kernels do, and its centre
    tap last. */
template <typename Isa, int piece, bool lowMoves, bool highMoves, int numChannels>
void filterGlidingRun (const float* const* histories, Glide& glide, RunOutput* outputs) noexcept
{
    using F = typename Isa::F;
    constexpr int width = Isa::width;
    const GlideSpan span (glide, piece);

    for (int set = 0; set < 2; ++set)
        if (set == 0 ? lowMoves : highMoves)
            stepCentre (glide.kernels[set], glide.steps[set], glide.targets[set], span,
                        glide.centres + set * maxRunLength);

    for (int k = 0; k < span.lanes; k += width)
    {
        // A channel count known here keeps the sums in registers.
        F lowSums[maxRunChannels], highSums[maxRunChannels];

        for (int c = 0; c < maxRunChannels; ++c)
            lowSums[c] = highSums[c] = Isa::fill (0.0f);

        for (int m = 0; m < lowPassCentreTap; m += width)
        {
            F lowTaps[(std::size_t)width], highTaps[(std::size_t)width];

            if constexpr (lowMoves)
                stepTapBlock<Isa> (glide.kernels[0], glide.steps[0], glide.targets[0], span, m, k, lowTaps);

            if constexpr (highMoves)
                stepTapBlock<Isa> (glide.kernels[1], glide.steps[1], glide.targets[1], span, m, k, highTaps);

            for (int j = 0; j < width; ++j)
            {
                const F low = lowMoves ? lowTaps[(std::size_t)j] : Isa::fill (glide.kernels[0][m + j]);
                const F high = highMoves ? highTaps[(std::size_t)j] : Isa::fill (glide.kernels[1][m + j]);

                for (int c = 0; c < numChannels; ++c)
                {
                    // The pair first, then its product with the tap, then
                    // the sum, each rounded to single precision on its own.
                    const float* history = histories[c] + k;
                    const F pair = Isa::add (Isa::load (history + 2 * lowPassCentreTap - (m + j)),
                                             Isa::load (history + m + j));
                    lowSums[c] = Isa::add (lowSums[c], Isa::mul (low, pair));
                    highSums[c] = Isa::add (highSums[c], Isa::mul (high, pair));
                }
            }
        }

        const auto centreTaps = [&] (int set, bool moves)
        {
            return moves ? Isa::load (glide.centres + set * maxRunLength + k)
                         : Isa::fill (glide.kernels[set][lowPassCentreTap]);
        };

        for (int c = 0; c < numChannels; ++c)
        {
            const auto centre = Isa::load (histories[c] + k + lowPassCentreTap);
            Isa::store (outputs[c].lowPassLow + k,
                        Isa::add (Isa::mul (centre, centreTaps (0, lowMoves)), lowSums[c]));
            Isa::store (outputs[c].lowPassHigh + k,
                        Isa::add (Isa::mul (centre, centreTaps (1, highMoves)), highSums[c]));
        }
    }
}

using GlidingRun = void (*) (const float* const* histories, Glide& glide, RunOutput* outputs) noexcept;

/** The gliding filters for a number of channels and the sets that move (one
    at least). */
template <typename Isa, int piece>
GlidingRun glidingFor (int numChannels, bool lowMoves, bool highMoves) noexcept
{
    const auto forChannels = [numChannels] (auto lowMoving, auto highMoving) -> GlidingRun
    {
        constexpr bool low = decltype (lowMoving)::value, high = decltype (highMoving)::value;

        switch (numChannels)
        {
            case 0:
                return filterGlidingRun<Isa, piece, low, high, 0>;
            case 1:
                return filterGlidingRun<Isa, piece, low, high, 1>;
            default:
                return filterGlidingRun<Isa, piece, low, high, 2>;
        }
    };

    using Yes = std::true_type;
    using No = std::false_type;

    if (lowMoves && highMoves)
        return forChannels (Yes {}, Yes {});

    return lowMoves ? forChannels (Yes {}, No {}) : forChannels (No {}, Yes {});
}

/** A run of up to maxRunLength lanes, for one instruction set: as many
    pieces as its length needs. */
struct Kernels
{
    void (*shared) (const float* history, const float* lowKernel, const float* highKernel, float* lowPassLow,
                    float* lowPassHigh, int length) noexcept;
    /** Filters every channel through a run of a glide (at least one set
        moving) and steps the moving sets' kernels through it. */
    void (*gliding) (const float* const* histories, int numChannels, Glide& glide,
                     RunOutput* outputs) noexcept;
};

/** A run through kernels of `width` lanes, in pieces of `piece` lanes (as
    many accumulators as the instruction set's registers hold). */
template <typename Isa, int width, int piece>
Kernels kernelsFor() noexcept
{
    static_assert (maxRunLength % piece == 0);

    return { [] (const float* history, const float* lowKernel, const float* highKernel, float* low,
                 float* high, int length) noexcept
             {
                 for (int start = 0; start < length; start += piece)
                     filterRun<Isa, width, piece> (history + start,
                                                   SharedTaps<Isa, width> { lowKernel, highKernel },
                                                   low + start, high + start);
             },
             [] (const float* const* histories, int numChannels, Glide& glide, RunOutput* outputs) noexcept {
                 glidingFor<Isa, piece> (numChannels, glide.moving[0], glide.moving[1]) (histories, glide,
                                                                                         outputs);
             } };
}

/** The eight-lane kernels, where the build and the processor have them. */
Kernels avx2Kernels() noexcept;
bool haveAvx2Kernels() noexcept;

/** The kernels a path computes with (the four-lane ones in pieces of 16). */
inline Kernels kernelsForPath (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::avx2:
            return avx2Kernels();
        case SimdPath::fourLanes:
            return kernelsFor<lanes::FourLaneIsa, 4, 16>();
        case SimdPath::plain:
            break;
    }

    return kernelsFor<lanes::PlainIsa, 4, 16>();
}
} // namespace crossover_kernels

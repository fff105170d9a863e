#pragma once

// Both crossover low-passes for a run of consecutive samples, in one pass
// over the taps. Lane k of a run is the sample whose newest input is
// history[512 + k]; each lane adds its taps in ascending order in single
// precision, exactly as one sample filtered alone, so the results do not
// depend on how many lanes an instruction set holds, nor on how the taps are
// split into stretches.
//
// Templates over an instruction set with a float vector F of `width` lanes
// (load, fill, store, add, mul). They take raw pointers only, so that an
// instantiation for a wider instruction set can live in a file of its own.

#include "Lanes.h"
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

/** Taps `from` to `to` (not the centre) of both filters for `runLength`
    lanes, added to the sums, the taps coming from `Taps`: tap m of group g
    of each filter (`low`/`high` (m, g)). */
template <typename Isa, int width, int runLength, typename Taps>
GRUX_ALWAYS_INLINE void addTaps (const float* history, const Taps& taps, int from, int to,
                                 typename Isa::F (&lowSums)[(std::size_t) (runLength / width)],
                                 typename Isa::F (&highSums)[(std::size_t) (runLength / width)]) noexcept
{
    using F = typename Isa::F;
    constexpr std::size_t groups = runLength / width;
    static_assert (groups * width == runLength);

    for (int m = from; m < to; ++m)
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

    addTaps<Isa, width, runLength> (history, taps, 0, lowPassCentreTap, lowSums, highSums);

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
// of a run has kernels of its own. They are laid out a stretch of taps at a
// time, small enough to stay in the processor's nearest cache while both
// channels are filtered with them, and only for a set that moves at all: a
// set whose steps are all zero and which sits on its target keeps its
// coefficients through the glide and is filtered with shared taps.

/** Taps per laid-out stretch: 8 KB of a run's lanes for each set. */
inline constexpr int stretchTaps = 16;
static_assert (lowPassCentreTap % stretchTaps == 0);

/** A stretch of gliding taps for every lane of a run: tap `from + i` of
    lane k at [i * maxRunLength + k]; then the centre tap of every lane. */
struct GlideStretch
{
    alignas (32) float taps[stretchTaps * maxRunLength];
};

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
    GlideStretch* stretches; // one per set, for the kernels to lay out into
    float* centres;          // two sets of maxRunLength: each lane's centre tap
};

/** The samples of a run that step the glide, the one that lands on the
    target (none when it lies beyond them), and the lanes to lay out: the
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

/** Steps taps `from` to `from + stretchTaps` of a gliding kernel once per
    sample of a run and lays each sample's taps out as the lanes of
    `stretch`, exactly as stepping it one sample at a time would: `kernel` +=
    `steps` per sample, and on the glide's last sample the kernel lands on
    `target`. Lanes past the glide keep the last taps. `Isa::width` taps are
    stepped at a time and turned into as many lanes each. */
template <typename Isa>
void layOutStretch (float* kernel, const float* steps, const float* target, const GlideSpan& span, int from,
                    GlideStretch& stretch) noexcept
{
    using F = typename Isa::F;
    constexpr int width = Isa::width;
    const auto add = [] (F a, F b) { return Isa::add (a, b); };

    for (int m = from; m < from + stretchTaps; m += width)
    {
        F taps = Isa::load (kernel + m);
        const F step = Isa::load (steps + m);
        const F landed = Isa::load (target + m);

        for (int k = 0; k < span.lanes; k += width)
        {
            F samples[(std::size_t)width];

            for (int j = 0; j < width; ++j)
                samples[(std::size_t)j] = taps = span.step (k + j, taps, step, landed, add);

            transposeSquare<Isa> (samples);

            for (int j = 0; j < width; ++j)
                Isa::store (stretch.taps + (m - from + j) * maxRunLength + k, samples[(std::size_t)j]);
        }

        Isa::store (kernel + m, taps);
    }
}

/** The centre tap of a gliding kernel, stepped through the run. */
inline void layOutCentre (float* kernel, const float* steps, const float* target, const GlideSpan& span,
                          float* centres) noexcept
{
    auto centre = kernel[lowPassCentreTap];

    for (int k = 0; k < span.lanes; ++k)
        centres[k] = centre = span.step (k, centre, steps[lowPassCentreTap], target[lowPassCentreTap],
                                         [] (float a, float b) { return a + b; });

    kernel[lowPassCentreTap] = centre;
}

/** The taps while gliding: a moving set's from its laid-out stretch (which
    starts at tap `from`), a resting set's shared by all lanes. `piece` is the
    first lane of the piece of the run being filtered. */
template <typename Isa, int width, bool lowMoves, bool highMoves>
struct GlideTaps
{
    const Glide& glide;
    int from, piece;

    typename Isa::F tap (int set, bool moves, int m, std::size_t g) const noexcept
    {
        if (moves)
            return Isa::load (glide.stretches[set].taps + (m - from) * maxRunLength + piece + (int)g * width);

        return Isa::fill (glide.kernels[set][m]);
    }

    float centreTap (int set, bool moves, int k) const noexcept
    {
        return moves ? glide.centres[set * maxRunLength + piece + k] : glide.kernels[set][lowPassCentreTap];
    }

    typename Isa::F low (int m, std::size_t g) const noexcept { return tap (0, lowMoves, m, g); }
    typename Isa::F high (int m, std::size_t g) const noexcept { return tap (1, highMoves, m, g); }
    float lowCentre (int k) const noexcept { return centreTap (0, lowMoves, k); }
    float highCentre (int k) const noexcept { return centreTap (1, highMoves, k); }
};

/** A run of a glide for every channel, in pieces of `piece` lanes: the
    moving sets laid out a stretch at a time, each stretch's taps added to
    every channel's sums before the next is laid out. */
template <typename Isa, int width, int piece, bool lowMoves, bool highMoves>
void filterGlidingRun (const float* const* histories, int numChannels, Glide& glide,
                       RunOutput* outputs) noexcept
{
    using F = typename Isa::F;
    constexpr std::size_t groups = piece / width;
    const GlideSpan span (glide, piece);

    for (int c = 0; c < numChannels; ++c)
        for (int k = 0; k < span.lanes; ++k)
            outputs[c].lowPassLow[k] = outputs[c].lowPassHigh[k] = 0.0f;

    for (int from = 0; from < lowPassCentreTap; from += stretchTaps)
    {
        for (int set = 0; set < 2; ++set)
            if (set == 0 ? lowMoves : highMoves)
                layOutStretch<Isa> (glide.kernels[set], glide.steps[set], glide.targets[set], span, from,
                                    glide.stretches[set]);

        for (int c = 0; c < numChannels; ++c)
            for (int start = 0; start < span.lanes; start += piece)
            {
                float* low = outputs[c].lowPassLow + start;
                float* high = outputs[c].lowPassHigh + start;
                F lowSums[groups], highSums[groups];

                for (std::size_t g = 0; g < groups; ++g)
                {
                    lowSums[g] = Isa::load (low + g * width);
                    highSums[g] = Isa::load (high + g * width);
                }

                addTaps<Isa, width, piece> (histories[c] + start,
                                            GlideTaps<Isa, width, lowMoves, highMoves> { glide, from, start },
                                            from, from + stretchTaps, lowSums, highSums);

                for (std::size_t g = 0; g < groups; ++g)
                {
                    Isa::store (low + g * width, lowSums[g]);
                    Isa::store (high + g * width, highSums[g]);
                }
            }
    }

    for (int set = 0; set < 2; ++set)
        if (set == 0 ? lowMoves : highMoves)
            layOutCentre (glide.kernels[set], glide.steps[set], glide.targets[set], span,
                          glide.centres + set * maxRunLength);

    for (int c = 0; c < numChannels; ++c)
        for (int start = 0; start < span.lanes; start += piece)
            addCentreTaps<piece> (histories[c] + start,
                                  GlideTaps<Isa, width, lowMoves, highMoves> { glide, 0, start },
                                  outputs[c].lowPassLow + start, outputs[c].lowPassHigh + start);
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
             [] (const float* const* histories, int numChannels, Glide& glide, RunOutput* outputs) noexcept
             {
                 if (glide.moving[0] && glide.moving[1])
                     filterGlidingRun<Isa, width, piece, true, true> (histories, numChannels, glide, outputs);
                 else if (glide.moving[0])
                     filterGlidingRun<Isa, width, piece, true, false> (histories, numChannels, glide,
                                                                       outputs);
                 else
                     filterGlidingRun<Isa, width, piece, false, true> (histories, numChannels, glide,
                                                                       outputs);
             } };
}

/** The eight-lane kernels, where the build and the processor have them. */
Kernels avx2Kernels() noexcept;
bool haveAvx2Kernels() noexcept;
} // namespace crossover_kernels

#pragma once

// What follows the crossover for a run of samples, up to the bitcrusher:
// the bands from the filters' outputs and their peaks over the channels,
// the band dynamics, and the blend of the bands with their gains and the
// dry signal by `amount`. Written once for every instruction set, `width`
// samples to a vector, so all of them compute the same bits; an eight-lane
// build lives in a file of its own, compiled for AVX2.

#include "BandDynamics.h"
#include "CrossoverKernels.h"

namespace after_crossover
{
inline constexpr int maxChannels = maxRunChannels;

/** A run's inputs and output. */
struct Run
{
    const crossover_kernels::RunOutput* filtered = nullptr; // the two low-passes, per channel
    const float* delayed[maxChannels] {};                   // the dry input delayed by the crossover
    alignas (32) float amount[maxRunLength] {};             // each sample's `amount`
    band_dynamics::Run dynamics;
    alignas (32) float blended[maxChannels][maxRunLength] {}; // out, before the bitcrusher

    // Where nothing in the run is crushed: each sample's output gain, and
    // where the blend times that gain goes (a run's length of each channel)
    // instead of `blended`.
    const float* outputGain = nullptr;
    float* output[maxChannels] {};
};

namespace detail
{
    template <typename Isa>
    GRUX_ALWAYS_INLINE typename Isa::F magnitude (typename Isa::F x) noexcept
    {
        return Isa::fromBits (Isa::bitAnd (Isa::bits (x), Isa::fill ((int32_t)0x7fffffff)));
    }

    /** The bands of one channel at samples k to k + width: low, mid between
        the two low-passes, high above the upper one. They add up to the
        delayed input. */
    template <typename Isa>
    struct Bands
    {
        typename Isa::F low, mid, high, dry;

        GRUX_ALWAYS_INLINE Bands (const Run& run, int c, int k) noexcept
        {
            const auto lowPassLow = Isa::load (run.filtered[c].lowPassLow + k);
            const auto lowPassHigh = Isa::load (run.filtered[c].lowPassHigh + k);
            dry = Isa::load (run.delayed[c] + k);
            low = lowPassLow;
            mid = Isa::sub (lowPassHigh, lowPassLow);
            high = Isa::sub (dry, lowPassHigh);
        }
    };

    /** Each band's larger magnitude over the channels, as the detector's rows. */
    template <typename Isa>
    GRUX_ALWAYS_INLINE void findPeaks (Run& run, int numChannels, int k) noexcept
    {
        float* rows = run.dynamics.peakRows[k];

        if (numChannels == 0)
        {
            band_dynamics::storeRows<Isa> (Isa::fill (0.0f), Isa::fill (0.0f), Isa::fill (0.0f), rows);

            return;
        }

        const Bands<Isa> first (run, 0, k);
        auto low = magnitude<Isa> (first.low), mid = magnitude<Isa> (first.mid),
             high = magnitude<Isa> (first.high);

        if (numChannels > 1)
        {
            const Bands<Isa> second (run, 1, k);
            low = Isa::max (magnitude<Isa> (second.low), low);
            mid = Isa::max (magnitude<Isa> (second.mid), mid);
            high = Isa::max (magnitude<Isa> (second.high), high);
        }

        band_dynamics::storeRows<Isa> (low, mid, high, rows);
    }

    /** The first `count` lanes of a vector (fewer than all). */
    template <typename Isa>
    GRUX_ALWAYS_INLINE void storePart (float* p, typename Isa::F x, int count) noexcept
    {
        alignas (32) float lanes[Isa::width];
        Isa::store (lanes, x);

        for (int i = 0; i < count; ++i)
            p[i] = lanes[i];
    }

    /** Since low + mid + high == dry, this blends the delayed dry signal
        (amount 0) with the processed bands (amount 1). Each band's part is
        (amount x band) x (gain - 1), and the parts are added to the dry
        signal in this order: the low band's first. */
    template <typename Isa>
    GRUX_ALWAYS_INLINE void blend (Run& run, int c, int k, int length,
                                   const typename Isa::F (&gainsLessOne)[band_dynamics::numBands]) noexcept
    {
        const Bands<Isa> bands (run, c, k);
        const auto amount = Isa::load (run.amount + k);
        const auto weighted = [&] (typename Isa::F band, typename Isa::F gainLessOne)
        { return Isa::mul (Isa::mul (amount, band), gainLessOne); };

        auto y = Isa::add (weighted (bands.low, gainsLessOne[0]), bands.dry);
        y = Isa::add (y, weighted (bands.mid, gainsLessOne[1]));
        y = Isa::add (y, weighted (bands.high, gainsLessOne[2]));

        if (run.outputGain == nullptr)
            Isa::store (run.blended[c] + k, y);
        else if (k + Isa::width <= length)
            Isa::store (run.output[c] + k, Isa::mul (y, Isa::load (run.outputGain + k)));
        else
            storePart<Isa> (run.output[c] + k, Isa::mul (y, Isa::load (run.outputGain + k)), length - k);
    }
} // namespace detail

/** Advances the band dynamics through a run, finding each band's peaks
    just before the detector needs them, and blends each channel's bands as
    their gains come out of it: into `blended`, or, with an output gain,
    times that gain into `output`. */
template <typename Isa>
void process (band_dynamics::State& state, const band_dynamics::Smoothing& smoothing, Run& run,
              int numChannels, int length) noexcept
{
    const auto findPeaks = [&] (int k) { detail::findPeaks<Isa> (run, numChannels, k); };
    const auto blend = [&] (int k, const typename Isa::F (&gains)[band_dynamics::numBands])
    {
        const auto one = Isa::fill (1.0f);
        const typename Isa::F gainsLessOne[band_dynamics::numBands] { Isa::sub (gains[0], one),
                                                                      Isa::sub (gains[1], one),
                                                                      Isa::sub (gains[2], one) };

        for (int c = 0; c < numChannels; ++c)
            detail::blend<Isa> (run, c, k, length, gainsLessOne);
    };

    band_dynamics::advanceRun<Isa> (state, smoothing, run.dynamics, length, findPeaks, blend);
}

using Function = void (*) (band_dynamics::State&, const band_dynamics::Smoothing&, Run&, int numChannels,
                           int length) noexcept;

template <typename Isa>
Function functionFor() noexcept
{
    return [] (band_dynamics::State& state, const band_dynamics::Smoothing& smoothing, Run& run,
               int numChannels, int length) noexcept
    { process<Isa> (state, smoothing, run, numChannels, length); };
}

/** The eight-lane build, where the build has it (else nullptr); only for
    processors with AVX2. */
Function avx2Function() noexcept;
} // namespace after_crossover

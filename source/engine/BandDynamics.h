#pragma once

// The three bands' dynamics over a run of samples: the stereo-linked level
// detector, the upward and downward gain computers with their soft knee,
// their attack and release smoothing, and the resulting band gain. Written
// once for every instruction set, so all of them compute the same bits.
//
// A run is laid out band by band: lane k of a vector is sample k of one
// band. The three recursions (the detector and the two gain smoothers) go
// from sample to sample, one value at a time for each band; the logarithms,
// the gain computers and the exponentials of different samples are
// independent and fill whole vectors.

#include "CompressionCharacter.h"
#include "DecibelMath.h"
#include "RunLength.h"

namespace band_dynamics
{
inline constexpr int numBands = 3;

/** Lanes of the work done one sample at a time: the three bands and a
    spare that idles on silence. */
inline constexpr int rowLanes = 4;

/** What each band carries from one sample to the next (the spare lane's
    values stay 0). */
struct State
{
    alignas (16) float envelope[rowLanes] {};
    alignas (16) float boostDb[rowLanes] {};
    alignas (16) float cutDb[rowLanes] {};
};

/** The level detector's one-pole coefficients. */
struct Smoothing
{
    float detectorAttack = 0.0f, detectorRelease = 0.0f;
};

/** Fixed thresholds per band: low, mid, high. */
inline constexpr float downThresholdDb[numBands] { -18.0f, -21.0f, -24.0f };
inline constexpr float upThresholdDb[numBands] { -36.0f, -39.0f, -42.0f };

/** How one sample's gain computers work: the character's knee, ratios and
    boost ceiling, and its attack and release coefficients. */
struct GainComputer
{
    float kneeDb = 0.0f;
    float upRatioTerm = 0.0f;   // 1 - 1 / upward ratio
    float downRatioTerm = 0.0f; // 1 - 1 / downward ratio
    float maxBoostDb = 0.0f;
    float upAttack = 0.0f, upRelease = 0.0f;
    float downAttack = 0.0f, downRelease = 0.0f;
};

/** The detector's coefficients at a sample rate: 0.3 ms rise, 40 ms fall. */
Smoothing detectorFor (double sampleRate) noexcept;

/** A character's gain computers at a sample rate. */
GainComputer gainComputerFor (const CompressionCharacter& character, double sampleRate) noexcept;

/** Each sample's gain computer in a run, field by field, so that the fields
    of consecutive samples fill vectors. */
struct GainComputers
{
    alignas (32) float kneeDb[maxRunLength] {};
    alignas (32) float upRatioTerm[maxRunLength] {};
    alignas (32) float cutPerDbOver[maxRunLength] {}; // -(1 - 1 / downward ratio)
    alignas (32) float maxBoostDb[maxRunLength] {};
    alignas (32) float upAttack[maxRunLength] {}, upRelease[maxRunLength] {};
    alignas (32) float downAttack[maxRunLength] {}, downRelease[maxRunLength] {};

    /** Samples `from` to the end of a run use `computer`. */
    void setFrom (int from, const GainComputer& computer) noexcept;
};

/** A run's inputs and outputs, band by band (row b holds band b's samples),
    with the values that pass between the stages, which the recursions read
    and write sample by sample (row k holds sample k of each band). Lanes past
    the end of a shorter run hold values of earlier runs, which are computed
    and never used. */
struct Run
{
    alignas (32) float peaks[numBands][maxRunLength] {};     // each band's larger magnitude over the channels
    alignas (32) float bandGains[numBands][maxRunLength] {}; // the bands' own gains
    alignas (32) float upAmount[maxRunLength] {};
    alignas (32) float downAmount[maxRunLength] {};
    GainComputers computers;
    alignas (32) float gains[numBands][maxRunLength] {}; // out: each band's linear gain

    // Between the stages, sample by sample.
    alignas (32) float peakRows[maxRunLength][rowLanes] {};
    alignas (32) float envelopeRows[maxRunLength][rowLanes] {};
    alignas (32) float boostTargetRows[maxRunLength][rowLanes] {};
    alignas (32) float cutTargetRows[maxRunLength][rowLanes] {};
    alignas (32) float changeRows[maxRunLength][rowLanes] {}; // the gain change in dB
};

/** `Isa::width` samples of the three bands as as many rows of four lanes
    (the fourth zero), and back. */
template <typename Isa>
GRUX_ALWAYS_INLINE void storeRows (typename Isa::F band0, typename Isa::F band1, typename Isa::F band2,
                                   float* rows) noexcept
{
    if constexpr (Isa::width == rowLanes)
    {
        auto spare = Isa::fill (0.0f);
        Isa::transpose (band0, band1, band2, spare);
        Isa::store (rows, band0);
        Isa::store (rows + 4, band1);
        Isa::store (rows + 8, band2);
        Isa::store (rows + 12, spare);
    }
    else
    {
        Isa::storeRows (band0, band1, band2, rows);
    }
}

template <typename Isa>
GRUX_ALWAYS_INLINE void loadRows (const float* rows, typename Isa::F& band0, typename Isa::F& band1,
                                  typename Isa::F& band2) noexcept
{
    if constexpr (Isa::width == rowLanes)
    {
        band0 = Isa::load (rows);
        band1 = Isa::load (rows + 4);
        band2 = Isa::load (rows + 8);
        auto spare = Isa::load (rows + 12);
        Isa::transpose (band0, band1, band2, spare);
    }
    else
    {
        Isa::loadRows (rows, band0, band1, band2);
    }
}

/** A soft knee of width `knee` (one per lane) applied to how far (in dB) a
    level is past a threshold; below a width of 0.001 dB the knee is hard. */
template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F softKnee (typename Isa::F past, typename Isa::F knee) noexcept
{
    const auto zero = Isa::fill (0.0f);
    const auto halfKnee = Isa::mul (knee, Isa::fill (0.5f));
    const auto t = Isa::add (past, halfKnee);
    const auto curve = Isa::div (Isa::mul (t, t), Isa::mul (Isa::fill (2.0f), knee));
    const auto aboveKnee = Isa::select (Isa::greaterOrEqual (past, halfKnee), past, curve);
    const auto soft = Isa::select (Isa::greaterOrEqual (Isa::sub (zero, halfKnee), past), zero, aboveKnee);
    return Isa::select (Isa::greater (Isa::fill (0.001f), knee), Isa::max (past, zero), soft);
}

/** The gain computers' targets for `Isa::width` samples of band b from
    their levels in dB. */
template <typename Isa>
GRUX_ALWAYS_INLINE void computeTargets (const GainComputers& computers, int b, int k, typename Isa::F level,
                                        typename Isa::F& boostTarget, typename Isa::F& cutTarget) noexcept
{
    using F = typename Isa::F;
    const F knee = Isa::load (computers.kneeDb + k);

    // Upward compression fades out between -75 and -90 dB, so that silence
    // and noise floors are not pulled up.
    const F gate = Isa::min (
        Isa::max (Isa::div (Isa::add (level, Isa::fill (90.0f)), Isa::fill (15.0f)), Isa::fill (0.0f)),
        Isa::fill (1.0f));

    const F under = softKnee<Isa> (Isa::sub (Isa::fill (upThresholdDb[b]), level), knee);
    boostTarget = Isa::mul (Isa::min (Isa::mul (Isa::load (computers.upRatioTerm + k), under),
                                      Isa::load (computers.maxBoostDb + k)),
                            gate);

    const F over = softKnee<Isa> (Isa::sub (level, Isa::fill (downThresholdDb[b])), knee);
    cutTarget = Isa::mul (Isa::load (computers.cutPerDbOver + k), over);
}

/** The three recursions, one sample at a time with the bands side by side:
    the level detector and the two gain smoothers. */
template <typename Isa>
struct Recursions
{
    using Q = typename Isa::Quad;
    typename Q::F envelope, boost, cut;
    typename Q::F detectorAttack, detectorRelease;

    GRUX_ALWAYS_INLINE Recursions (const State& state, const Smoothing& smoothing) noexcept
        : envelope (Q::load (state.envelope))
        , boost (Q::load (state.boostDb))
        , cut (Q::load (state.cutDb))
        , detectorAttack (Q::fill (smoothing.detectorAttack))
        , detectorRelease (Q::fill (smoothing.detectorRelease))
    {
    }

    GRUX_ALWAYS_INLINE void storeTo (State& state) const noexcept
    {
        Q::store (state.envelope, envelope);
        Q::store (state.boostDb, boost);
        Q::store (state.cutDb, cut);
    }

    /** Peak detector: fast attack, slower release. */
    GRUX_ALWAYS_INLINE void detect (Run& run, int from, int to) noexcept
    {
        for (int k = from; k < to; ++k)
        {
            const auto peak = Q::load (run.peakRows[k]);
            const auto coefficient = Q::select (Q::greater (peak, envelope), detectorAttack, detectorRelease);
            envelope = Q::add (Q::mul (Q::sub (envelope, peak), coefficient), peak);
            Q::store (run.envelopeRows[k], envelope);
        }
    }

    /** The smoothed boost and cut, and the gain change in dB they make. */
    GRUX_ALWAYS_INLINE void smooth (Run& run, int from, int to) noexcept
    {
        const auto& computers = run.computers;

        for (int k = from; k < to; ++k)
        {
            const auto boostTarget = Q::load (run.boostTargetRows[k]);
            const auto boostCoefficient =
                Q::select (Q::greater (boostTarget, boost), Q::fill (computers.upAttack[k]),
                           Q::fill (computers.upRelease[k]));
            boost = Q::add (Q::mul (Q::sub (boost, boostTarget), boostCoefficient), boostTarget);

            const auto cutTarget = Q::load (run.cutTargetRows[k]);
            const auto cutCoefficient =
                Q::select (Q::greater (cut, cutTarget), Q::fill (computers.downAttack[k]),
                           Q::fill (computers.downRelease[k]));
            cut = Q::add (Q::mul (Q::sub (cut, cutTarget), cutCoefficient), cutTarget);

            Q::store (run.changeRows[k], Q::add (Q::mul (cut, Q::fill (run.downAmount[k])),
                                                 Q::mul (boost, Q::fill (run.upAmount[k]))));
        }
    }
};

/** Advances every band through a run of samples and fills in each band's
    linear gain: its gain change (cut scaled by the down amount, boost by the
    up amount) times the band's own gain. Every value is computed exactly as
    it would be alone.

    The recursions go from sample to sample with the three bands side by
    side; the logarithms, the gain computers and the exponentials of
    different samples are independent, `Isa::width` samples of a band at a
    time. Each group of `width` samples has its level detected one group
    ahead, so that the detector's chain of dependent steps runs while the
    smoothers' chain of the group before runs too. */
template <typename Isa>
void advanceRun (State& state, const Smoothing& smoothing, Run& run, int length) noexcept
{
    using F = typename Isa::F;
    constexpr int width = Isa::width;
    static_assert (maxRunLength % width == 0);
    const auto end = (length + width - 1) / width * width;

    for (int k = 0; k < end; k += width)
        storeRows<Isa> (Isa::load (run.peaks[0] + k), Isa::load (run.peaks[1] + k),
                        Isa::load (run.peaks[2] + k), run.peakRows[k]);

    Recursions<Isa> recursions (state, smoothing);
    recursions.detect (run, 0, length);

    // The three bands' levels first, then their targets: straight-line
    // code with three independent chains, which the processor overlaps.
    for (int k = 0; k < end; k += width)
    {
        F levels[numBands], boostTargets[numBands], cutTargets[numBands];
        loadRows<Isa> (run.envelopeRows[k], levels[0], levels[1], levels[2]);

        for (auto& level : levels)
            level = decibel_math::decibelsFromGain<Isa> (level);

        computeTargets<Isa> (run.computers, 0, k, levels[0], boostTargets[0], cutTargets[0]);
        computeTargets<Isa> (run.computers, 1, k, levels[1], boostTargets[1], cutTargets[1]);
        computeTargets<Isa> (run.computers, 2, k, levels[2], boostTargets[2], cutTargets[2]);

        storeRows<Isa> (boostTargets[0], boostTargets[1], boostTargets[2], run.boostTargetRows[k]);
        storeRows<Isa> (cutTargets[0], cutTargets[1], cutTargets[2], run.cutTargetRows[k]);
    }

    recursions.smooth (run, 0, length);

    for (int k = 0; k < end; k += width)
    {
        F changes[numBands];
        loadRows<Isa> (run.changeRows[k], changes[0], changes[1], changes[2]);

        for (int b = 0; b < numBands; ++b)
            Isa::store (run.gains[b] + k, Isa::mul (decibel_math::gainFromDecibels<Isa> (changes[b]),
                                                    Isa::load (run.bandGains[b] + k)));
    }

    recursions.storeTo (state);
}
} // namespace band_dynamics

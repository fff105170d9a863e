#pragma once

// The three bands' dynamics over a run of samples: the stereo-linked level
// detector, the upward and downward gain computers with their soft knee,
// their attack and release smoothing, and the resulting band gain. Written
// once for every instruction set, so all of them compute the same bits.
//
// A run is laid out band by band: lane k of a vector is sample k of one
// band. The three recursions (the detector and the two gain smoothers) go
// from sample to sample, one value at a time for each band, the three bands
// side by side in the lanes of a row; the logarithms, the gain computers and
// the exponentials of different samples are independent and fill whole
// vectors.
//
// The downward smoother works on the cut negated. Negation is exact and
// commutes with every step of the recursion, so its bits are the cut's with
// the sign flipped, and both smoothers take the same form: the attack when
// the target lies above the value. That lets one eight-lane row carry both.

#include "CompressionCharacter.h"
#include "DecibelMath.h"
#include "RunLength.h"

#include <algorithm>
#include <type_traits>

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
    of consecutive samples fill vectors; the smoothers' coefficients as rows
    (the boost's in the first four lanes, the negated cut's in the last four). */
struct GainComputers
{
    alignas (32) float kneeDb[maxRunLength] {};
    alignas (32) float upRatioTerm[maxRunLength] {};
    alignas (32) float downRatioTerm[maxRunLength] {};
    alignas (32) float maxBoostDb[maxRunLength] {};
    alignas (32) float attackRows[maxRunLength][2 * rowLanes] {};
    alignas (32) float releaseRows[maxRunLength][2 * rowLanes] {};

    /** Samples `from` to `to` (not included) use `computer`. */
    void set (int from, int to, const GainComputer& computer) noexcept
    {
        for (int k = from; k < to; ++k)
        {
            kneeDb[k] = computer.kneeDb;
            upRatioTerm[k] = computer.upRatioTerm;
            downRatioTerm[k] = computer.downRatioTerm;
            maxBoostDb[k] = computer.maxBoostDb;

            for (int lane = 0; lane < rowLanes; ++lane)
            {
                attackRows[k][lane] = computer.upAttack;
                attackRows[k][rowLanes + lane] = computer.downAttack;
                releaseRows[k][lane] = computer.upRelease;
                releaseRows[k][rowLanes + lane] = computer.downRelease;
            }
        }
    }
};

/** A run's inputs, band by band (row b holds band b's samples), with the
    values that pass between the stages, which the recursions read
    and write sample by sample (row k holds sample k of each band). Lanes past
    the end of a shorter run hold values of earlier runs, which are computed
    and never used. */
struct Run
{
    alignas (32) float bandGains[numBands][maxRunLength] {}; // the bands' own gains
    alignas (32) float upAmount[maxRunLength] {};
    alignas (32) float downAmount[maxRunLength] {};
    GainComputers computers;

    // Sample by sample: each band's larger magnitude over the channels (in),
    // then between the stages four lanes for the detector and eight for the
    // smoothers (the boost, then the negated cut).
    alignas (32) float peakRows[maxRunLength][rowLanes] {};
    alignas (32) float envelopeRows[maxRunLength][rowLanes] {};
    alignas (32) float targetRows[maxRunLength][2 * rowLanes] {};
    alignas (32) float smoothedRows[maxRunLength][2 * rowLanes] {};
};

/** `Isa::width` samples of the three bands as as many rows of four lanes
    (the fourth zero), `stride` floats apart, and back. */
template <typename Isa>
GRUX_ALWAYS_INLINE void storeRows (typename Isa::F band0, typename Isa::F band1, typename Isa::F band2,
                                   float* rows, int stride = rowLanes) noexcept
{
    if constexpr (Isa::width == rowLanes)
    {
        auto spare = Isa::fill (0.0f);
        Isa::transpose (band0, band1, band2, spare);
        Isa::store (rows, band0);
        Isa::store (rows + stride, band1);
        Isa::store (rows + 2 * stride, band2);
        Isa::store (rows + 3 * stride, spare);
    }
    else
    {
        Isa::storeRows (band0, band1, band2, rows, stride);
    }
}

template <typename Isa>
GRUX_ALWAYS_INLINE void loadRows (const float* rows, typename Isa::F& band0, typename Isa::F& band1,
                                  typename Isa::F& band2, int stride = rowLanes) noexcept
{
    if constexpr (Isa::width == rowLanes)
    {
        band0 = Isa::load (rows);
        band1 = Isa::load (rows + stride);
        band2 = Isa::load (rows + 2 * stride);
        auto spare = Isa::load (rows + 3 * stride);
        Isa::transpose (band0, band1, band2, spare);
    }
    else
    {
        Isa::loadRows (rows, stride, band0, band1, band2);
    }
}

/** The widest knee for which no level lies within both knees, nor within a
    knee and the upward part's fade-out (-90 to -75 dB): the thresholds are
    18 dB apart, so the knees' halves must stay below 9 dB. */
inline constexpr float widestKneeWithOneCurve = 17.0f;

/** Below this width a knee is hard. */
inline constexpr float narrowestSoftKnee = 0.001f;

/** The knees of a group of samples: all hard, all soft and no wider than
    `widestKneeWithOneCurve`, or anything else. */
enum class Knees
{
    hard,
    soft,
    any
};

/** The gain computers' targets for `Isa::width` samples of band b from
    their levels in dB: the boost and the negated cut.

    Three quotients are in play: the fade-out of the upward part between -90
    and -75 dB and the curve of each soft knee. Each is used only where the
    level lies within its own range, and with soft knees no wider than
    `widestKneeWithOneCurve` those ranges never meet, so a single division
    gives every value the one quotient it uses, from the same operands as its
    own division would; hard knees use no curve at all. */
template <typename Isa, Knees knees>
GRUX_ALWAYS_INLINE void computeTargets (const GainComputers& computers, int b, int k, typename Isa::F level,
                                        typename Isa::F& boostTarget,
                                        typename Isa::F& negatedCutTarget) noexcept
{
    using F = typename Isa::F;
    const F zero = Isa::fill (0.0f);
    const F knee = Isa::load (computers.kneeDb + k);
    const F halfKnee = Isa::mul (knee, Isa::fill (0.5f));
    const F twiceKnee = Isa::mul (Isa::fill (2.0f), knee);
    const F fadeSum = Isa::add (level, Isa::fill (90.0f)); // over 15: the fade-out
    const F fadeSpan = Isa::fill (15.0f);
    const F under = Isa::sub (Isa::fill (upThresholdDb[b]), level); // how far past each threshold
    const F over = Isa::sub (level, Isa::fill (downThresholdDb[b]));
    const F upT = Isa::add (under, halfKnee);
    const F downT = Isa::add (over, halfKnee);
    F fade, upCurve = zero, downCurve = zero;

    if constexpr (knees == Knees::soft)
    {
        const auto fading = Isa::bitAnd (Isa::greater (fadeSum, zero), Isa::greater (fadeSpan, fadeSum));
        const auto upKnee =
            Isa::bitAnd (Isa::greater (halfKnee, under), Isa::greater (under, Isa::sub (zero, halfKnee)));
        // Squaring the chosen value gives the bits of choosing the square.
        const F curveT = Isa::select (upKnee, upT, downT);
        const F quotient = Isa::div (Isa::select (fading, fadeSum, Isa::mul (curveT, curveT)),
                                     Isa::select (fading, fadeSpan, twiceKnee));
        // Outside the fade-out, the limits below give the same 0 or 1 as
        // the quotient would.
        fade = Isa::select (fading, quotient, fadeSum);
        upCurve = downCurve = quotient;
    }
    else
    {
        fade = Isa::div (fadeSum, fadeSpan);

        if constexpr (knees == Knees::any)
        {
            upCurve = Isa::div (Isa::mul (upT, upT), twiceKnee);
            downCurve = Isa::div (Isa::mul (downT, downT), twiceKnee);
        }
    }

    // The soft knee of width `knee` applied to how far a level is past a
    // threshold; a hard knee lets through what lies past the threshold.
    const auto pastKnee = [&] (F past, F curve)
    {
        const F pastHard = Isa::max (past, zero);

        if constexpr (knees == Knees::hard)
            return pastHard;

        const F aboveKnee = Isa::select (Isa::greaterOrEqual (past, halfKnee), past, curve);
        const F soft = Isa::clear (Isa::greaterOrEqual (Isa::sub (zero, halfKnee), past), aboveKnee);

        if constexpr (knees == Knees::soft)
            return soft;

        return Isa::select (Isa::greater (Isa::fill (narrowestSoftKnee), knee), pastHard, soft);
    };

    // Upward compression fades out between -75 and -90 dB, so that silence
    // and noise floors are not pulled up.
    const F gate = Isa::min (Isa::max (fade, zero), Isa::fill (1.0f));
    boostTarget =
        Isa::mul (Isa::min (Isa::mul (Isa::load (computers.upRatioTerm + k), pastKnee (under, upCurve)),
                            Isa::load (computers.maxBoostDb + k)),
                  gate);
    negatedCutTarget = Isa::mul (Isa::load (computers.downRatioTerm + k), pastKnee (over, downCurve));
}

/** The three recursions, one sample at a time with the bands side by side:
    the level detector (four lanes) and the two gain smoothers (eight: the
    boost, then the negated cut). Each is a one-pole step towards its input,
    (value - input) x coefficient + input, with one coefficient when the input
    lies above the value and another otherwise.

    The difference's sign makes that choice, with the same result as a
    comparison: where the difference is not zero it is negative exactly when
    the input lies above, and where it is zero (of either sign) both
    coefficients give the same product, a zero of that sign. Values and
    inputs are never NaN. */
template <typename Isa>
struct Recursions
{
    using Q = typename Isa::Quad;
    using O = typename Isa::Octo;
    typename Q::F envelope, detectorAttack, detectorRelease;
    typename O::F smoothed;

    GRUX_ALWAYS_INLINE Recursions (const State& state, const Smoothing& smoothing) noexcept
        : envelope (Q::load (state.envelope))
        , detectorAttack (Q::fill (smoothing.detectorAttack))
        , detectorRelease (Q::fill (smoothing.detectorRelease))
    {
        alignas (32) float row[2 * rowLanes];

        for (int lane = 0; lane < rowLanes; ++lane)
        {
            row[lane] = state.boostDb[lane];
            row[rowLanes + lane] = -state.cutDb[lane];
        }

        smoothed = O::load (row);
    }

    GRUX_ALWAYS_INLINE void storeTo (State& state) const noexcept
    {
        Q::store (state.envelope, envelope);
        alignas (32) float row[2 * rowLanes];
        O::store (row, smoothed);

        for (int lane = 0; lane < rowLanes; ++lane)
        {
            state.boostDb[lane] = row[lane];
            state.cutDb[lane] = -row[rowLanes + lane];
        }
    }

    /** Peak detector: fast attack, slower release. */
    GRUX_ALWAYS_INLINE void detect (Run& run, int k) noexcept
    {
        const auto peak = Q::load (run.peakRows[k]);
        const auto difference = Q::sub (envelope, peak);
        const auto coefficient = Q::selectBySign (difference, detectorAttack, detectorRelease);
        envelope = Q::add (Q::mul (difference, coefficient), peak);
        Q::store (run.envelopeRows[k], envelope);
    }

    /** The boost and the negated cut, smoothed. */
    GRUX_ALWAYS_INLINE void smooth (Run& run, int k) noexcept
    {
        const auto& computers = run.computers;
        const auto target = O::load (run.targetRows[k]);
        const auto difference = O::sub (smoothed, target);
        const auto coefficient = O::selectBySign (difference, O::load (computers.attackRows[k]),
                                                  O::load (computers.releaseRows[k]));
        smoothed = O::add (O::mul (difference, coefficient), target);
        O::store (run.smoothedRows[k], smoothed);
    }

    /** Detects `detectCount` samples from `detectFrom` and smooths
        `smoothCount` from `smoothFrom`, side by side: the detector's chain of
        dependent steps and the smoothers' are independent of each other, so
        the processor runs them at once. */
    GRUX_ALWAYS_INLINE void detectAndSmooth (Run& run, int detectFrom, int detectCount, int smoothFrom,
                                             int smoothCount) noexcept
    {
        const auto both = std::min (detectCount, smoothCount);

        for (int i = 0; i < both; ++i)
        {
            detect (run, detectFrom + i);
            smooth (run, smoothFrom + i);
        }

        for (int i = both; i < detectCount; ++i)
            detect (run, detectFrom + i);

        for (int i = both; i < smoothCount; ++i)
            smooth (run, smoothFrom + i);
    }
};

/** The gain computers' targets for `Isa::width` samples of the three bands
    from their levels in dB, as rows for the smoothers. */
template <typename Isa>
GRUX_ALWAYS_INLINE void storeTargets (Run& run, int k, const typename Isa::F (&levels)[numBands]) noexcept
{
    typename Isa::F boostTargets[numBands], negatedCutTargets[numBands];
    const auto knee = Isa::load (run.computers.kneeDb + k);
    const auto hard = Isa::greater (Isa::fill (narrowestSoftKnee), knee);
    const auto forEachBand = [&] (auto knees)
    {
        for (int b = 0; b < numBands; ++b)
            computeTargets<Isa, decltype (knees)::value> (run.computers, b, k, levels[b], boostTargets[b],
                                                          negatedCutTargets[b]);
    };

    if (Isa::all (hard))
        forEachBand (std::integral_constant<Knees, Knees::hard> {});
    else if (Isa::all (Isa::bitAnd (Isa::greaterOrEqual (knee, Isa::fill (narrowestSoftKnee)),
                                    Isa::greater (Isa::fill (widestKneeWithOneCurve), knee))))
        forEachBand (std::integral_constant<Knees, Knees::soft> {});
    else
        forEachBand (std::integral_constant<Knees, Knees::any> {});

    storeRows<Isa> (boostTargets[0], boostTargets[1], boostTargets[2], run.targetRows[k], 2 * rowLanes);
    storeRows<Isa> (negatedCutTargets[0], negatedCutTargets[1], negatedCutTargets[2],
                    run.targetRows[k] + rowLanes, 2 * rowLanes);
}

/** Each band's gain change in dB at `Isa::width` samples: the cut scaled by
    the down amount plus the boost scaled by the up amount. Formed as the
    boost's part minus the negated cut's, it has the same bits: negating a
    factor negates the rounded product, and a - (-b) is a + b, in either
    order. */
template <typename Isa>
GRUX_ALWAYS_INLINE void loadChanges (const Run& run, int k, typename Isa::F (&changes)[numBands]) noexcept
{
    using F = typename Isa::F;
    F boosts[numBands], negatedCuts[numBands];
    loadRows<Isa> (run.smoothedRows[k], boosts[0], boosts[1], boosts[2], 2 * rowLanes);
    loadRows<Isa> (run.smoothedRows[k] + rowLanes, negatedCuts[0], negatedCuts[1], negatedCuts[2],
                   2 * rowLanes);
    const F up = Isa::load (run.upAmount + k), down = Isa::load (run.downAmount + k);

    for (int b = 0; b < numBands; ++b)
        changes[b] = Isa::sub (Isa::mul (boosts[b], up), Isa::mul (negatedCuts[b], down));
}

/** Each band's linear gain from its dynamic gain: times the band's own gain. */
template <typename Isa>
GRUX_ALWAYS_INLINE void linearGains (const Run& run, int k, typename Isa::F (&gains)[numBands]) noexcept
{
    for (int b = 0; b < numBands; ++b)
        gains[b] = Isa::mul (gains[b], Isa::load (run.bandGains[b] + k));
}

/** One pipeline step's straight-line work: the levels of the samples from
    `levelsAt` and the gain computers' targets from them, and the gains of
    those from `gainsAt`, handed to `useGains (gainsAt, gains)`;
    `Isa::width` samples of the three bands each, either of them missing
    (-1). The two are independent of each other; the logarithms and the
    exponentials go side by side, with `alongside (i)` for each of their
    `mostPolynomialSteps` steps in between (or after them, where there are
    not both). */
template <typename Isa, typename Alongside, typename UseGains>
GRUX_ALWAYS_INLINE void pipelineWork (Run& run, int levelsAt, int gainsAt, Alongside&& alongside,
                                      UseGains&& useGains) noexcept
{
    using F = typename Isa::F;
    F levels[numBands] {}, changes[numBands] {};

    if (levelsAt >= 0)
        loadRows<Isa> (run.envelopeRows[levelsAt], levels[0], levels[1], levels[2]);

    if (gainsAt >= 0)
        loadChanges<Isa> (run, gainsAt, changes);

    if (levelsAt >= 0 && gainsAt >= 0)
    {
        decibel_math::decibelsAndGains<Isa> (levels, changes, alongside);
    }
    else
    {
        if (levelsAt >= 0)
            decibel_math::sideBySide<decibel_math::DecibelsFromGain<Isa>> (levels);
        else if (gainsAt >= 0)
            decibel_math::sideBySide<decibel_math::GainFromDecibels<Isa>> (changes);

        for (int i = 0; i < decibel_math::mostPolynomialSteps; ++i)
            alongside (i);
    }

    if (levelsAt >= 0)
        storeTargets<Isa> (run, levelsAt, levels);

    if (gainsAt >= 0)
    {
        linearGains<Isa> (run, gainsAt, changes);
        useGains (gainsAt, changes);
    }
}

/** Advances every band through a run of samples and hands each band's
    linear gain (its gain change times the band's own gain) to
    `useGains (k, gains)`, `Isa::width` samples from k at a time, in order.
    `findPeaks (k)` fills in the detector's rows of those samples just
    before the detector needs them. Every value is computed exactly as it
    would be alone.

    Each group of `Isa::width` samples passes four stages: the detector, the
    levels with the gain computers' targets, the smoothers, and the gains.
    They run as a pipeline, each stage on another group. The detector's and
    the smoothers' steps are spread through the straight-line work of the
    other two stages, a sample or so between each two polynomial steps: their
    chains of dependent operations are long but hold few operations, and
    spread out they never keep the straight-line work waiting for room in
    the processor, which overlaps all of it. */
template <typename Isa, typename FindPeaks, typename UseGains>
void advanceRun (State& state, const Smoothing& smoothing, Run& run, int length, FindPeaks&& findPeaks,
                 UseGains&& useGains) noexcept
{
    constexpr int width = Isa::width, slots = decibel_math::mostPolynomialSteps;
    static_assert (maxRunLength % width == 0);
    const auto groups = (length + width - 1) / width;
    const auto samplesIn = [length, groups] (int group)
    { return group < 0 || group >= groups ? 0 : std::min (Isa::width, length - group * width); };
    const auto firstOf = [groups] (int group)
    { return group < 0 || group >= groups ? -1 : group * Isa::width; };

    Recursions<Isa> recursions (state, smoothing);

    for (int step = 0; step < groups + 3; ++step)
    {
        const auto detected = step, levelled = step - 1, smoothed = step - 2, gained = step - 3;
        const auto detectCount = samplesIn (detected), smoothCount = samplesIn (smoothed);

        if (detectCount > 0)
            findPeaks (detected * width);

        if (detectCount == width && smoothCount == width)
        {
            const auto detectFrom = detected * width, smoothFrom = smoothed * width;
            const auto recursionSlot = [&] (int slot)
            {
                for (int i = slot * width / slots; i < (slot + 1) * width / slots; ++i)
                {
                    recursions.detect (run, detectFrom + i);
                    recursions.smooth (run, smoothFrom + i);
                }
            };
            pipelineWork<Isa> (run, firstOf (levelled), firstOf (gained), recursionSlot, useGains);
        }
        else
        {
            recursions.detectAndSmooth (run, detected * width, detectCount, smoothed * width, smoothCount);
            pipelineWork<Isa> (
                run, firstOf (levelled), firstOf (gained), [] (int) {}, useGains);
        }
    }

    recursions.storeTo (state);
}
} // namespace band_dynamics

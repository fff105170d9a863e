#pragma once

// The three bands' dynamics side by side, one band per lane (the fourth
// lane is a spare that idles on silence): the stereo-linked level detector,
// the upward and downward gain computers with their soft knee, their attack
// and release smoothing, and the resulting band gain. Written once for every
// instruction set, so all of them compute the same bits.

#include "CompressionCharacter.h"
#include "DecibelMath.h"
#include "RunLength.h"

namespace band_dynamics
{
inline constexpr int lanes = 4;

/** What each band carries from one sample to the next. */
struct State
{
    alignas (16) float envelope[lanes] {};
    alignas (16) float boostDb[lanes] {};
    alignas (16) float cutDb[lanes] {};
};

/** The level detector's one-pole coefficients. */
struct Smoothing
{
    float detectorAttack = 0.0f, detectorRelease = 0.0f;
};

/** Fixed thresholds per band (low, mid, high; the spare lane never reaches them). */
alignas (16) inline constexpr float downThresholdDb[lanes] { -18.0f, -21.0f, -24.0f, 0.0f };
alignas (16) inline constexpr float upThresholdDb[lanes] { -36.0f, -39.0f, -42.0f, -200.0f };

/** A soft knee of width `knee` applied to how far (in dB) a level is past a threshold. */
template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F softKnee (typename Isa::F past, float knee) noexcept
{
    const auto zero = Isa::fill (0.0f);

    if (knee < 0.001f)
        return Isa::max (past, zero);

    const auto halfKnee = Isa::fill (knee * 0.5f);
    const auto t = Isa::add (past, halfKnee);
    const auto curve = Isa::div (Isa::mul (t, t), Isa::fill (2.0f * knee));
    const auto aboveKnee = Isa::select (Isa::greaterOrEqual (past, halfKnee), past, curve);
    return Isa::select (Isa::greaterOrEqual (Isa::sub (zero, halfKnee), past), zero, aboveKnee);
}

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

/** Per-sample inputs and outputs of a run, one row of band lanes per sample. */
struct Run
{
    alignas (16) float peaks[maxRunLength][lanes];     // each band's larger magnitude over the channels
    alignas (16) float bandGains[maxRunLength][lanes]; // the bands' own gains
    alignas (16) float gains[maxRunLength][lanes];     // out: each band's linear gain
    float upAmount[maxRunLength], downAmount[maxRunLength];
    GainComputer computers[maxRunLength];
};

/** Advances every band through a run of samples and fills in each band's
    linear gain: its gain change (cut scaled by the down amount, boost by the
    up amount) times the band's own gain.

    The work is split into passes over the run. Only the three recursions
    (the detector and the two gain smoothers) go from sample to sample; the
    logarithms, the gain computers and the exponentials of different samples
    are independent, so the processor overlaps them instead of waiting on
    each in turn. Every value is computed exactly as it would be alone. */
template <typename Isa>
void advanceRun (State& state, const Smoothing& smoothing, Run& run, int length) noexcept
{
    using F = typename Isa::F;
    alignas (16) float envelopes[maxRunLength][lanes];
    alignas (16) float boostTargets[maxRunLength][lanes];
    alignas (16) float cutTargets[maxRunLength][lanes];

    // Peak detector: fast attack, slower release.
    F envelope = Isa::load (state.envelope);
    const F detectorAttack = Isa::fill (smoothing.detectorAttack);
    const F detectorRelease = Isa::fill (smoothing.detectorRelease);

    for (int k = 0; k < length; ++k)
    {
        const F peak = Isa::load (run.peaks[k]);
        const F coefficient = Isa::select (Isa::greater (peak, envelope), detectorAttack, detectorRelease);
        envelope = Isa::add (Isa::mul (Isa::sub (envelope, peak), coefficient), peak);
        Isa::store (envelopes[k], envelope);
    }

    Isa::store (state.envelope, envelope);

    // The gain computers' targets from each sample's level.
    for (int k = 0; k < length; ++k)
    {
        const auto& computer = run.computers[k];
        const F level = decibel_math::decibelsFromGain<Isa> (Isa::load (envelopes[k]));

        // Upward compression fades out between -75 and -90 dB, so that
        // silence and noise floors are not pulled up.
        const F gate = Isa::min (
            Isa::max (Isa::div (Isa::add (level, Isa::fill (90.0f)), Isa::fill (15.0f)), Isa::fill (0.0f)),
            Isa::fill (1.0f));

        const F under = softKnee<Isa> (Isa::sub (Isa::load (upThresholdDb), level), computer.kneeDb);
        Isa::store (boostTargets[k], Isa::mul (Isa::min (Isa::mul (Isa::fill (computer.upRatioTerm), under),
                                                         Isa::fill (computer.maxBoostDb)),
                                               gate));

        const F over = softKnee<Isa> (Isa::sub (level, Isa::load (downThresholdDb)), computer.kneeDb);
        Isa::store (cutTargets[k], Isa::mul (Isa::fill (-computer.downRatioTerm), over));
    }

    // The smoothed boost and cut, and the gain change they make.
    F boost = Isa::load (state.boostDb);
    F cut = Isa::load (state.cutDb);

    for (int k = 0; k < length; ++k)
    {
        const auto& computer = run.computers[k];

        const F boostTarget = Isa::load (boostTargets[k]);
        const F boostCoefficient = Isa::select (
            Isa::greater (boostTarget, boost), Isa::fill (computer.upAttack), Isa::fill (computer.upRelease));
        boost = Isa::add (Isa::mul (Isa::sub (boost, boostTarget), boostCoefficient), boostTarget);

        const F cutTarget = Isa::load (cutTargets[k]);
        const F cutCoefficient = Isa::select (Isa::greater (cut, cutTarget), Isa::fill (computer.downAttack),
                                              Isa::fill (computer.downRelease));
        cut = Isa::add (Isa::mul (Isa::sub (cut, cutTarget), cutCoefficient), cutTarget);

        // The change in dB, kept in the gains' place until the next pass.
        Isa::store (run.gains[k], Isa::add (Isa::mul (cut, Isa::fill (run.downAmount[k])),
                                            Isa::mul (boost, Isa::fill (run.upAmount[k]))));
    }

    Isa::store (state.boostDb, boost);
    Isa::store (state.cutDb, cut);

    for (int k = 0; k < length; ++k)
        Isa::store (run.gains[k], Isa::mul (decibel_math::gainFromDecibels<Isa> (Isa::load (run.gains[k])),
                                            Isa::load (run.bandGains[k])));
}
} // namespace band_dynamics

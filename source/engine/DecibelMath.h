#pragma once

// Decibels to gain and back, for whole vectors at once, in our own arithmetic:
// range reduction by exact bit operations and polynomials evaluated in
// double precision, rounded once to float at the end. Every lane is within
// one unit in the last place of the correctly rounded result, and since only
// plain IEEE operations are used, every instruction set (and one value at a
// time, through the plain lanes) computes the very same bits.

#include "Lanes.h"

#include <cstddef>

namespace decibel_math
{
// ln(2), log2(10), and 20 / ln(10) (decibels per neper of amplitude).
constexpr double ln2 = 0.6931471805599453;
constexpr double log2Of10 = 3.321928094887362;
constexpr double decibelsPerNeper = 8.685889638065035;

/** Below this gain the level reads as the floor. */
constexpr float floorGain = 1.0e-6f; // -120 dB
constexpr float floorDecibels = -120.0f;
/** At or below this, a gain change silences the band entirely. */
constexpr float silenceDecibels = -100.0f;

/** The exponential's polynomial steps, the most of any computation here. */
inline constexpr int mostPolynomialSteps = 8;

/** 2^t in double precision for |t| < 1000: 2^n times e^(f ln 2) with n the
    nearest whole number and |f| <= 1/2, the exponential as its Taylor
    polynomial to the eighth term (relative error below 6e-9, a tenth of a
    float's last place), evaluated by Horner's rule, the highest power
    first. Taken in steps (`begin`, `polynomialSteps` times `step`, `finish`),
    so that the steps of several values can interleave. */
template <typename Isa>
struct PowerOfTwo
{
    using D = typename Isa::D;
    static constexpr int polynomialSteps = mostPolynomialSteps;
    static constexpr double coefficients[polynomialSteps + 1] = { 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0,
                                                                  1.0 / 120.0,   1.0 / 24.0,   1.0 / 6.0,
                                                                  0.5,           1.0,          1.0 };
    D magicAdded, x, p;

    GRUX_ALWAYS_INLINE void begin (D t) noexcept
    {
        magicAdded = Isa::add (t, Isa::fill (Isa::magic));
        const D whole = Isa::sub (magicAdded, Isa::fill (Isa::magic));
        x = Isa::mul (Isa::sub (t, whole), Isa::fill (ln2));
        p = Isa::fill (coefficients[0]);
    }

    // A product rounded, then a sum rounded: never fused, so that every
    // build and every path rounds alike.
    GRUX_ALWAYS_INLINE void step (int i) noexcept
    {
        p = Isa::add (Isa::mul (p, x), Isa::fill (coefficients[i + 1]));
    }

    GRUX_ALWAYS_INLINE D finish() const noexcept { return Isa::mul (p, Isa::powerOfTwo (magicAdded)); }
};

/** 20 log10(gain), floored at -120 dB (also for gains that are not
    positive), in steps like `PowerOfTwo`. */
template <typename Isa>
struct DecibelsFromGain
{
    using F = typename Isa::F;
    using I = typename Isa::I;
    using D = typename Isa::D;
    static constexpr int polynomialSteps = 4;
    // ln(m) = 2 artanh(s) with s = (m - 1) / (m + 1), |s| < 0.172: the series
    // to s^9 leaves a relative error below 3e-9. The factor 2 sits in the
    // coefficients: doubling is exact, so s times the doubled series is
    // (2 s) times the series to the last bit.
    static constexpr double coefficients[polynomialSteps + 1] = { 2.0 * (1.0 / 9.0), 2.0 * (1.0 / 7.0),
                                                                  2.0 * (1.0 / 5.0), 2.0 * (1.0 / 3.0), 2.0 };
    I aboveFloor, exponent;
    D s, z, p;

    GRUX_ALWAYS_INLINE void begin (F gain) noexcept
    {
        // Lanes at or below the floor (zero, negative and not-a-number gains
        // among them) are replaced at the end. Until then any bits are
        // harmless: they always give a finite mantissa and exponent.
        aboveFloor = Isa::greater (gain, Isa::fill (floorGain));

        // gain = m * 2^e with m in [1, 2): the exponent and the mantissa's bits.
        const I bits = Isa::bits (gain);
        const I biasedExponent = Isa::shiftRight (bits, 23);
        F m = Isa::fromBits (Isa::bitOr (Isa::bitAnd (bits, Isa::fill ((int32_t)0x007fffff)),
                                         Isa::fill ((int32_t)0x3f800000)));

        // Centre the mantissa on 1: m in [sqrt(1/2), sqrt(2)), exactly. The
        // exponent stays a whole number (the mask is -1 where m was halved).
        const I high = Isa::greater (m, Isa::fill (1.41421356f));
        m = Isa::select (high, Isa::mul (m, Isa::fill (0.5f)), m);
        exponent = Isa::sub (Isa::sub (biasedExponent, Isa::fill ((int32_t)127)), high);

        // m - 1 is exact in single precision (m lies within a factor of two
        // of 1), and adding 2 to it in double precision gives m + 1 exactly:
        // the quotient of the very same operands, with one operation fewer.
        const D mLessOne = Isa::widen (Isa::sub (m, Isa::fill (1.0f)));
        s = Isa::div (mLessOne, Isa::add (mLessOne, Isa::fill (2.0)));
        z = Isa::mul (s, s);
        p = Isa::fill (coefficients[0]);
    }

    GRUX_ALWAYS_INLINE void step (int i) noexcept
    {
        p = Isa::add (Isa::mul (p, z), Isa::fill (coefficients[i + 1]));
    }

    GRUX_ALWAYS_INLINE F finish() const noexcept
    {
        const D lnM = Isa::mul (s, p);
        const D nepers = Isa::add (Isa::mul (Isa::toDouble (exponent), Isa::fill (ln2)), lnM);
        const F decibels = Isa::narrow (Isa::mul (nepers, Isa::fill (decibelsPerNeper)));
        return Isa::select (aboveFloor, Isa::max (decibels, Isa::fill (floorDecibels)),
                            Isa::fill (floorDecibels));
    }
};

/** 10^(dB / 20) with the exponent dB * 0.05 formed in single precision; 0 at
    or below -100 dB (also for a not-a-number change); in steps like
    `PowerOfTwo`. */
template <typename Isa>
struct GainFromDecibels
{
    using F = typename Isa::F;
    static constexpr int polynomialSteps = PowerOfTwo<Isa>::polynomialSteps;
    typename Isa::I audible;
    PowerOfTwo<Isa> power;

    GRUX_ALWAYS_INLINE void begin (F decibels) noexcept
    {
        audible = Isa::greater (decibels, Isa::fill (silenceDecibels));
        const auto safe = Isa::keep (audible, decibels);
        power.begin (Isa::mul (Isa::widen (Isa::mul (safe, Isa::fill (0.05f))), Isa::fill (log2Of10)));
    }

    GRUX_ALWAYS_INLINE void step (int i) noexcept { power.step (i); }

    GRUX_ALWAYS_INLINE F finish() const noexcept { return Isa::keep (audible, Isa::narrow (power.finish())); }
};

/** Takes the polynomial steps of two sets of computations side by side: the
    first step of each, then the second of each, and so on. Every value goes
    through its own steps in its own order; only the steps of different
    values interleave, so that their chains of dependent operations overlap.
    After step i of every value comes `alongside (i)`, other work that the
    processor can overlap with these chains. */
template <typename A, std::size_t n, typename B, std::size_t m, typename Alongside>
GRUX_ALWAYS_INLINE void stepSideBySide (A (&a)[n], B (&b)[m], Alongside&& alongside) noexcept
{
    constexpr int steps = A::polynomialSteps > B::polynomialSteps ? A::polynomialSteps : B::polynomialSteps;
    static_assert (steps == mostPolynomialSteps);

    for (int i = 0; i < steps; ++i)
    {
        if (i < A::polynomialSteps)
            for (auto& value : a)
                value.step (i);

        if (i < B::polynomialSteps)
            for (auto& value : b)
                value.step (i);

        alongside (i);
    }
}

/** Levels in dB from `n` gains and gains from `m` changes in dB, all at
    once, with `alongside (i)` after each polynomial step i (of
    `mostPolynomialSteps`); each result exactly as it would be alone. */
template <typename Isa, std::size_t n, std::size_t m, typename Alongside>
GRUX_ALWAYS_INLINE void decibelsAndGains (typename Isa::F (&gainsToLevels)[n],
                                          typename Isa::F (&changesToGains)[m],
                                          Alongside&& alongside) noexcept
{
    GainFromDecibels<Isa> gains[m];
    DecibelsFromGain<Isa> levels[n];

    for (std::size_t v = 0; v < m; ++v)
        gains[v].begin (changesToGains[v]);

    for (std::size_t v = 0; v < n; ++v)
        levels[v].begin (gainsToLevels[v]);

    stepSideBySide (levels, gains, alongside);

    for (std::size_t v = 0; v < n; ++v)
        gainsToLevels[v] = levels[v].finish();

    for (std::size_t v = 0; v < m; ++v)
        changesToGains[v] = gains[v].finish();
}

/** `n` computations of one kind side by side, each result exactly as it
    would be alone. */
template <typename Steps, typename Value, std::size_t n>
GRUX_ALWAYS_INLINE void sideBySide (Value (&values)[n]) noexcept
{
    Steps steps[n];

    for (std::size_t v = 0; v < n; ++v)
        steps[v].begin (values[v]);

    for (int i = 0; i < Steps::polynomialSteps; ++i)
        for (auto& value : steps)
            value.step (i);

    for (std::size_t v = 0; v < n; ++v)
        values[v] = steps[v].finish();
}

template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F decibelsFromGain (typename Isa::F gain) noexcept
{
    typename Isa::F values[1] { gain };
    sideBySide<DecibelsFromGain<Isa>> (values);
    return values[0];
}

template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F gainFromDecibels (typename Isa::F decibels) noexcept
{
    typename Isa::F values[1] { decibels };
    sideBySide<GainFromDecibels<Isa>> (values);
    return values[0];
}

/** 2^x for one float of moderate size (|x| < 100), through the same arithmetic. */
inline float exp2 (float x) noexcept
{
    using Plain = lanes::PlainIsa;
    Plain::D values[1] { Plain::widen (Plain::fill (x)) };
    sideBySide<PowerOfTwo<Plain>> (values);
    return (float)values[0].v[0];
}
} // namespace decibel_math

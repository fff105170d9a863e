#pragma once

// Decibels to gain and back, for whole vectors at once, in our own arithmetic:
// range reduction by exact bit operations and polynomials evaluated in
// double precision, rounded once to float at the end. Every lane is within
// one unit in the last place of the correctly rounded result, and since only
// plain IEEE operations are used, every instruction set (and one value at a
// time, through the plain lanes) computes the very same bits.

#include "Lanes.h"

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

/** 2^t for |t| < 1000, for `n` vectors at once: 2^n times e^(f ln 2) with n
    the nearest whole number and |f| <= 1/2, the exponential as its Taylor
    polynomial to the eighth term (relative error below 6e-9, a tenth of a
    float's last place). */
template <typename Isa, int n>
GRUX_ALWAYS_INLINE void exp2 (typename Isa::D (&t)[n]) noexcept
{
    using D = typename Isa::D;
    D magicAdded[n], x[n], p[n];

    for (int v = 0; v < n; ++v)
    {
        magicAdded[v] = Isa::add (t[v], Isa::fill (Isa::magic));
        const D whole = Isa::sub (magicAdded[v], Isa::fill (Isa::magic));
        x[v] = Isa::mul (Isa::sub (t[v], whole), Isa::fill (ln2));
    }

    // Horner's rule, the highest power first: every value takes these steps
    // in this order, so only the steps of different vectors interleave.
    constexpr double coefficients[] = { 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                        1.0 / 6.0,     0.5,          1.0,         1.0 };
    for (int v = 0; v < n; ++v)
        p[v] = Isa::fill (coefficients[0]);

    for (int i = 1; i < 9; ++i)
        for (int v = 0; v < n; ++v)
            p[v] = Isa::add (Isa::mul (p[v], x[v]), Isa::fill (coefficients[i]));

    for (int v = 0; v < n; ++v)
        t[v] = Isa::mul (p[v], Isa::powerOfTwo (magicAdded[v]));
}

template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::D exp2 (typename Isa::D t) noexcept
{
    typename Isa::D values[1] { t };
    exp2<Isa> (values);
    return values[0];
}

/** 20 log10(gain), floored at -120 dB (also for gains that are not
    positive), for `n` vectors at once: each step is taken for every vector
    before the next, so that the vectors' chains of dependent steps overlap. */
template <typename Isa, int n>
GRUX_ALWAYS_INLINE void decibelsFromGain (typename Isa::F (&values)[n]) noexcept
{
    using F = typename Isa::F;
    using I = typename Isa::I;
    using D = typename Isa::D;
    I aboveFloor[n];
    D s[n], p[n];

    for (int v = 0; v < n; ++v)
    {
        // Below the floor the value is replaced before any arithmetic, so
        // that zero, negative and not-a-number gains never reach the bit
        // operations.
        aboveFloor[v] = Isa::greater (values[v], Isa::fill (floorGain));
        const F x = Isa::select (aboveFloor[v], values[v], Isa::fill (1.0f));

        // x = m * 2^e with m in [1, 2): the exponent and the mantissa's bits.
        const I bits = Isa::bits (x);
        const I biasedExponent = Isa::shiftRight (bits, 23);
        F m = Isa::fromBits (Isa::bitOr (Isa::bitAnd (bits, Isa::fill ((int32_t)0x007fffff)),
                                         Isa::fill ((int32_t)0x3f800000)));
        F e = Isa::sub (Isa::toFloat (biasedExponent), Isa::fill (127.0f));

        // Centre the mantissa on 1: m in [sqrt(1/2), sqrt(2)), exactly.
        const I high = Isa::greater (m, Isa::fill (1.41421356f));
        m = Isa::select (high, Isa::mul (m, Isa::fill (0.5f)), m);
        e = Isa::select (high, Isa::add (e, Isa::fill (1.0f)), e);
        values[v] = e; // the exponent waits here for the logarithm of m

        const D md = Isa::widen (m);
        s[v] = Isa::div (Isa::sub (md, Isa::fill (1.0)), Isa::add (md, Isa::fill (1.0)));
    }

    // ln(m) = 2 artanh(s) with s = (m - 1) / (m + 1), |s| < 0.172: the series
    // to s^9 leaves a relative error below 3e-9. The factor 2 sits in the
    // coefficients: doubling is exact, so s times the doubled series is
    // (2 s) times the series to the last bit.
    constexpr double coefficients[] = { 2.0 * (1.0 / 9.0), 2.0 * (1.0 / 7.0), 2.0 * (1.0 / 5.0),
                                        2.0 * (1.0 / 3.0), 2.0 };
    D z[n];

    for (int v = 0; v < n; ++v)
    {
        z[v] = Isa::mul (s[v], s[v]);
        p[v] = Isa::fill (coefficients[0]);
    }

    for (int i = 1; i < 5; ++i)
        for (int v = 0; v < n; ++v)
            p[v] = Isa::add (Isa::mul (p[v], z[v]), Isa::fill (coefficients[i]));

    for (int v = 0; v < n; ++v)
    {
        const D lnM = Isa::mul (s[v], p[v]);
        const D nepers = Isa::add (Isa::mul (Isa::widen (values[v]), Isa::fill (ln2)), lnM);
        const F decibels = Isa::narrow (Isa::mul (nepers, Isa::fill (decibelsPerNeper)));
        values[v] = Isa::select (aboveFloor[v], Isa::max (decibels, Isa::fill (floorDecibels)),
                                 Isa::fill (floorDecibels));
    }
}

template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F decibelsFromGain (typename Isa::F gain) noexcept
{
    typename Isa::F values[1] { gain };
    decibelsFromGain<Isa> (values);
    return values[0];
}

/** 10^(dB / 20) with the exponent dB * 0.05 formed in single precision; 0 at
    or below -100 dB (also for a not-a-number change); for `n` vectors at
    once. */
template <typename Isa, int n>
GRUX_ALWAYS_INLINE void gainFromDecibels (typename Isa::F (&values)[n]) noexcept
{
    typename Isa::I audible[n];
    typename Isa::D exponents[n];

    for (int v = 0; v < n; ++v)
    {
        audible[v] = Isa::greater (values[v], Isa::fill (silenceDecibels));
        const auto safe = Isa::select (audible[v], values[v], Isa::fill (0.0f));
        exponents[v] = Isa::mul (Isa::widen (Isa::mul (safe, Isa::fill (0.05f))), Isa::fill (log2Of10));
    }

    exp2<Isa> (exponents);

    for (int v = 0; v < n; ++v)
        values[v] = Isa::select (audible[v], Isa::narrow (exponents[v]), Isa::fill (0.0f));
}

template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F gainFromDecibels (typename Isa::F decibels) noexcept
{
    typename Isa::F values[1] { decibels };
    gainFromDecibels<Isa> (values);
    return values[0];
}

/** 2^x for one float of moderate size (|x| < 100), through the same arithmetic. */
inline float exp2 (float x) noexcept
{
    const auto result = exp2<lanes::PlainIsa> (lanes::PlainIsa::widen (lanes::PlainIsa::fill (x)));
    return (float)result.v[0];
}
} // namespace decibel_math

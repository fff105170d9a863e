#pragma once

// Decibels to gain and back, for four lanes at once, in our own arithmetic:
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

/** 2^t for |t| < 1000: 2^n times e^(f ln 2) with n the nearest whole number
    and |f| <= 1/2, the exponential as its Taylor polynomial to the eighth
    term (relative error below 6e-9, a tenth of a float's last place). */
template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::D exp2 (typename Isa::D t) noexcept
{
    using D = typename Isa::D;
    const D magicAdded = Isa::add (t, Isa::fill (Isa::magic));
    const D whole = Isa::sub (magicAdded, Isa::fill (Isa::magic));
    const D x = Isa::mul (Isa::sub (t, whole), Isa::fill (ln2));

    constexpr double coefficients[] = { 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                        1.0 / 6.0,     0.5,          1.0,         1.0 };
    D p = Isa::fill (coefficients[0]);
    for (int i = 1; i < 9; ++i)
        p = Isa::add (Isa::mul (p, x), Isa::fill (coefficients[i]));

    return Isa::mul (p, Isa::powerOfTwo (magicAdded));
}

/** 20 log10(gain), floored at -120 dB (also for gains that are not positive). */
template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F decibelsFromGain (typename Isa::F gain) noexcept
{
    using F = typename Isa::F;
    using I = typename Isa::I;

    // Below the floor the value is replaced before any arithmetic, so that
    // zero, negative and not-a-number gains never reach the bit operations.
    const I aboveFloor = Isa::greater (gain, Isa::fill (floorGain));
    const F x = Isa::select (aboveFloor, gain, Isa::fill (1.0f));

    // x = m * 2^e with m in [1, 2): the exponent and the mantissa's bits.
    const I bits = Isa::bits (x);
    const I biasedExponent = Isa::shiftRight (bits, 23);
    F m = Isa::fromBits (
        Isa::bitOr (Isa::bitAnd (bits, Isa::fill ((int32_t)0x007fffff)), Isa::fill ((int32_t)0x3f800000)));
    F e = Isa::sub (Isa::toFloat (biasedExponent), Isa::fill (127.0f));

    // Centre the mantissa on 1: m in [sqrt(1/2), sqrt(2)), exactly.
    const I high = Isa::greater (m, Isa::fill (1.41421356f));
    m = Isa::select (high, Isa::mul (m, Isa::fill (0.5f)), m);
    e = Isa::select (high, Isa::add (e, Isa::fill (1.0f)), e);

    // ln(m) = 2 artanh(s) with s = (m - 1) / (m + 1), |s| < 0.172: the series
    // to s^9 leaves a relative error below 3e-9. The factor 2 sits in the
    // coefficients: doubling is exact, so s times the doubled series is
    // (2 s) times the series to the last bit.
    using D = typename Isa::D;
    const D md = Isa::widen (m);
    const D s = Isa::div (Isa::sub (md, Isa::fill (1.0)), Isa::add (md, Isa::fill (1.0)));
    const D z = Isa::mul (s, s);
    constexpr double coefficients[] = { 2.0 * (1.0 / 9.0), 2.0 * (1.0 / 7.0), 2.0 * (1.0 / 5.0),
                                        2.0 * (1.0 / 3.0), 2.0 };
    D p = Isa::fill (coefficients[0]);
    for (int i = 1; i < 5; ++i)
        p = Isa::add (Isa::mul (p, z), Isa::fill (coefficients[i]));
    const D lnM = Isa::mul (s, p);

    const D nepers = Isa::add (Isa::mul (Isa::widen (e), Isa::fill (ln2)), lnM);
    const F decibels = Isa::narrow (Isa::mul (nepers, Isa::fill (decibelsPerNeper)));

    return Isa::select (aboveFloor, Isa::max (decibels, Isa::fill (floorDecibels)),
                        Isa::fill (floorDecibels));
}

/** 10^(dB / 20) with the exponent dB * 0.05 formed in single precision; 0 at
    or below -100 dB (also for a not-a-number change). */
template <typename Isa>
GRUX_ALWAYS_INLINE typename Isa::F gainFromDecibels (typename Isa::F decibels) noexcept
{
    const auto audible = Isa::greater (decibels, Isa::fill (silenceDecibels));
    const auto safe = Isa::select (audible, decibels, Isa::fill (0.0f));
    const auto exponent = Isa::mul (Isa::widen (Isa::mul (safe, Isa::fill (0.05f))), Isa::fill (log2Of10));
    return Isa::select (audible, Isa::narrow (exp2<Isa> (exponent)), Isa::fill (0.0f));
}

/** 2^x for one float of moderate size (|x| < 100), through the same arithmetic. */
inline float exp2 (float x) noexcept
{
    const auto result = exp2<lanes::PlainIsa> (lanes::PlainIsa::widen (lanes::PlainIsa::fill (x)));
    return (float)result.v[0];
}
} // namespace decibel_math

// The engine's own decibel arithmetic against double precision, on dense
// sweeps of the ranges the engine feeds it: within one unit in the last
// place of the correctly rounded result, and the same bits through the
// portable lanes and the four-lane instruction set.

#include "engine/DecibelMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using lanes::FourLaneIsa;
using lanes::PlainIsa;

/** How many floats lie between a and b (0 when equal). */
int64_t ulpsBetween (float a, float b)
{
    const auto ordered = [] (float x)
    {
        int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits < 0 ? (int64_t)INT32_MIN - bits : (int64_t)bits;
    };
    return std::llabs (ordered (a) - ordered (b));
}

/** Every `stride`-th float from `from` to `to` (both positive), four at a time. */
template <typename Check>
void sweep (float from, float to, int stride, Check check)
{
    int32_t bits;
    std::memcpy (&bits, &from, sizeof (bits));
    float values[4];
    int filled = 0;

    for (auto x = from; x <= to;)
    {
        values[filled++] = x;

        if (filled == 4)
        {
            check (values);
            filled = 0;
        }

        bits += stride;
        std::memcpy (&x, &bits, sizeof (x));
    }
}

struct Worst
{
    int64_t ulps = 0;
    float at = 0.0f;
    int64_t mismatches = 0; // lanes where the two instruction sets disagree

    void note (float input, float result, double exact, float fromOtherSet)
    {
        const auto ulps_ = ulpsBetween (result, (float)exact);
        if (ulps_ > ulps)
        {
            ulps = ulps_;
            at = input;
        }
        if (std::memcmp (&result, &fromOtherSet, sizeof (float)) != 0)
            ++mismatches;
    }
};
} // namespace

TEST (DecibelMath, LevelsFromGainsAreWithinOneUlp)
{
    // Every envelope the detector can hold: the floor up to the largest input.
    Worst worst;
    sweep (1.0e-6f, 1.0e15f, 61,
           [&worst] (const float* gains)
           {
               float plain[4], fast[4];
               PlainIsa::store (plain, decibel_math::decibelsFromGain<PlainIsa> (PlainIsa::load (gains)));
               FourLaneIsa::store (fast,
                                   decibel_math::decibelsFromGain<FourLaneIsa> (FourLaneIsa::load (gains)));

               for (int k = 0; k < 4; ++k)
                   worst.note (gains[k], plain[k], 20.0 * std::log10 ((double)gains[k]), fast[k]);
           });

    EXPECT_LE (worst.ulps, 1) << "at " << worst.at;
    EXPECT_EQ (worst.mismatches, 0);
}

TEST (DecibelMath, GainsFromDecibelsAreWithinOneUlp)
{
    // Every gain change the dynamics can ask for above silence.
    Worst worst;
    const auto check = [&worst] (const float* magnitudes, float sign)
    {
        const float decibels[4] { sign * magnitudes[0], sign * magnitudes[1], sign * magnitudes[2],
                                  sign * magnitudes[3] };
        float plain[4], fast[4];
        PlainIsa::store (plain, decibel_math::gainFromDecibels<PlainIsa> (PlainIsa::load (decibels)));
        FourLaneIsa::store (fast, decibel_math::gainFromDecibels<FourLaneIsa> (FourLaneIsa::load (decibels)));

        for (int k = 0; k < 4; ++k)
            worst.note (decibels[k], plain[k], std::pow (10.0, (double)(decibels[k] * 0.05f)), fast[k]);
    };
    sweep (1.0e-30f, 99.99f, 97, [&check] (const float* cuts) { check (cuts, -1.0f); });
    sweep (1.0e-30f, 60.0f, 97, [&check] (const float* boosts) { check (boosts, 1.0f); });

    EXPECT_LE (worst.ulps, 1) << "at " << worst.at;
    EXPECT_EQ (worst.mismatches, 0);
}

TEST (DecibelMath, EdgesAndPowersOfTwo)
{
    const auto level = [] (float gain)
    {
        float out[4];
        PlainIsa::store (out, decibel_math::decibelsFromGain<PlainIsa> (PlainIsa::fill (gain)));
        return out[0];
    };
    const auto gain = [] (float decibels)
    {
        float out[4];
        PlainIsa::store (out, decibel_math::gainFromDecibels<PlainIsa> (PlainIsa::fill (decibels)));
        return out[0];
    };

    // The floor, and what is below it or not a number at all.
    for (const auto below : { 1.0e-6f, 1.0e-7f, 0.0f, -1.0f, std::nanf ("") })
        EXPECT_EQ (level (below), -120.0f) << below;

    EXPECT_EQ (level (1.0f), 0.0f);
    EXPECT_EQ (gain (0.0f), 1.0f);

    // Silence at -100 dB and below, and for a change that is not a number.
    for (const auto silent : { -100.0f, -300.0f, std::nanf ("") })
        EXPECT_EQ (gain (silent), 0.0f) << silent;

    // The bitcrusher's levels are exact powers of two at whole bit counts.
    for (int bits = 3; bits <= 15; ++bits)
        EXPECT_EQ (decibel_math::exp2 ((float)bits), std::ldexp (1.0f, bits));

    EXPECT_LE (ulpsBetween (decibel_math::exp2 (14.76f), (float)std::exp2 ((double)14.76f)), 1);
}

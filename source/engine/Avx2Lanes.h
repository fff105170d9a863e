#pragma once

// Eight lanes with AVX2: the same operations as the four-lane sets of
// Lanes.h, each the plain IEEE operation of every lane (no fused
// multiply-add), so a lane computes what the portable lanes compute.
//
// Only for files compiled for AVX2. Everything here stays in an anonymous
// namespace, and so does every template instantiated on it, so that no code
// built with AVX2 instructions can be picked by the linker in place of the
// portable code that other files share.

#include "Lanes.h"

#if !defined(__AVX2__)
#error "Avx2Lanes.h belongs in files compiled for AVX2"
#endif

#include <immintrin.h>

namespace
{
/** Four lanes in the lower half of the AVX registers. */
struct Avx2QuadIsa
{
    using F = __m128;
    using I = __m128i;
    static constexpr int width = 4;

    static F load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static F fill (float x) noexcept { return _mm_set1_ps (x); }
    static void store (float* p, F a) noexcept { _mm_storeu_ps (p, a); }
    static F add (F a, F b) noexcept { return _mm_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm_mul_ps (a, b); }
    static I greater (F a, F b) noexcept { return _mm_castps_si128 (_mm_cmpgt_ps (a, b)); }
    static F select (I mask, F ifTrue, F ifFalse) noexcept
    {
        return _mm_blendv_ps (ifFalse, ifTrue, _mm_castsi128_ps (mask));
    }
    static F selectBySign (F by, F ifNegative, F otherwise) noexcept
    {
        return _mm_blendv_ps (otherwise, ifNegative, by);
    }
};

struct Avx2Isa;

struct Avx2D
{
    __m256d lo, hi;
};

struct Avx2Isa
{
    using F = __m256;
    using D = Avx2D;
    using I = __m256i;
    static constexpr const char* name = "AVX2";
    static constexpr int width = 8;
    using Quad = Avx2QuadIsa;
    using Octo = Avx2Isa;

    static F load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static F fill (float x) noexcept { return _mm256_set1_ps (x); }
    static void store (float* p, F a) noexcept { _mm256_storeu_ps (p, a); }

    static F add (F a, F b) noexcept { return _mm256_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm256_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm256_mul_ps (a, b); }
    static F div (F a, F b) noexcept { return _mm256_div_ps (a, b); }
    // Like SSE2's: the second operand when the comparison fails.
    static F min (F a, F b) noexcept { return _mm256_min_ps (a, b); }
    static F max (F a, F b) noexcept { return _mm256_max_ps (a, b); }

    static I greater (F a, F b) noexcept { return _mm256_castps_si256 (_mm256_cmp_ps (a, b, _CMP_GT_OQ)); }
    static I greaterOrEqual (F a, F b) noexcept
    {
        return _mm256_castps_si256 (_mm256_cmp_ps (a, b, _CMP_GE_OQ));
    }
    static F select (I mask, F ifTrue, F ifFalse) noexcept
    {
        return _mm256_blendv_ps (ifFalse, ifTrue, _mm256_castsi256_ps (mask));
    }
    static bool all (I mask) noexcept { return _mm256_movemask_ps (_mm256_castsi256_ps (mask)) == 0xff; }
    static F selectBySign (F by, F ifNegative, F otherwise) noexcept
    {
        return _mm256_blendv_ps (otherwise, ifNegative, by);
    }
    static F keep (I mask, F x) noexcept { return _mm256_and_ps (_mm256_castsi256_ps (mask), x); }
    static F clear (I mask, F x) noexcept { return _mm256_andnot_ps (_mm256_castsi256_ps (mask), x); }

    /** Rows become columns: afterwards rows[j] holds lane j of each. */
    static void transpose (F (&rows)[8]) noexcept
    {
        F pairs[8], quads[8];

        for (int i = 0; i < 8; i += 2)
        {
            pairs[i] = _mm256_unpacklo_ps (rows[i], rows[i + 1]);
            pairs[i + 1] = _mm256_unpackhi_ps (rows[i], rows[i + 1]);
        }

        for (int i = 0; i < 8; i += 4)
            for (int j = 0; j < 2; ++j)
            {
                quads[i + 2 * j] = _mm256_shuffle_ps (pairs[i + j], pairs[i + j + 2], 0x44);
                quads[i + 2 * j + 1] = _mm256_shuffle_ps (pairs[i + j], pairs[i + j + 2], 0xee);
            }

        for (int j = 0; j < 4; ++j)
        {
            rows[j] = _mm256_permute2f128_ps (quads[j], quads[j + 4], 0x20);
            rows[j + 4] = _mm256_permute2f128_ps (quads[j], quads[j + 4], 0x31);
        }
    }

    static I bits (F a) noexcept { return _mm256_castps_si256 (a); }
    static F fromBits (I a) noexcept { return _mm256_castsi256_ps (a); }
    static I fill (int32_t x) noexcept { return _mm256_set1_epi32 (x); }
    static I bitAnd (I a, I b) noexcept { return _mm256_and_si256 (a, b); }
    static I bitOr (I a, I b) noexcept { return _mm256_or_si256 (a, b); }
    static I shiftRight (I a, int count) noexcept { return _mm256_srl_epi32 (a, _mm_cvtsi32_si128 (count)); }
    static I sub (I a, I b) noexcept { return _mm256_sub_epi32 (a, b); }
    static D toDouble (I a) noexcept
    {
        return { _mm256_cvtepi32_pd (_mm256_castsi256_si128 (a)),
                 _mm256_cvtepi32_pd (_mm256_extracti128_si256 (a, 1)) };
    }

    static D widen (F a) noexcept
    {
        return { _mm256_cvtps_pd (_mm256_castps256_ps128 (a)),
                 _mm256_cvtps_pd (_mm256_extractf128_ps (a, 1)) };
    }
    static F narrow (D a) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (a.lo)), _mm256_cvtpd_ps (a.hi),
                                     1);
    }
    static D fill (double x) noexcept { return { _mm256_set1_pd (x), _mm256_set1_pd (x) }; }
    static D add (D a, D b) noexcept { return { _mm256_add_pd (a.lo, b.lo), _mm256_add_pd (a.hi, b.hi) }; }
    static D sub (D a, D b) noexcept { return { _mm256_sub_pd (a.lo, b.lo), _mm256_sub_pd (a.hi, b.hi) }; }
    static D mul (D a, D b) noexcept { return { _mm256_mul_pd (a.lo, b.lo), _mm256_mul_pd (a.hi, b.hi) }; }
    static D div (D a, D b) noexcept { return { _mm256_div_pd (a.lo, b.lo), _mm256_div_pd (a.hi, b.hi) }; }

    static D powerOfTwo (D magicAdded) noexcept
    {
        const auto offset = _mm256_set1_epi64x ((long long)(lanes::PlainIsa::magicBits - 1023u));
        const auto scale = [&offset] (__m256d x) {
            return _mm256_castsi256_pd (
                _mm256_slli_epi64 (_mm256_sub_epi64 (_mm256_castpd_si256 (x), offset), 52));
        };
        return { scale (magicAdded.lo), scale (magicAdded.hi) };
    }

    static constexpr double magic = lanes::PlainIsa::magic;

    /** Eight samples of three bands as eight rows of four lanes (the
        fourth zero), `stride` floats apart: row k holds sample k of each band. */
    static void storeRows (F band0, F band1, F band2, float* rows, int stride) noexcept
    {
        const auto zero = _mm256_setzero_ps();
        const auto low01 = _mm256_unpacklo_ps (band0, band1), high01 = _mm256_unpackhi_ps (band0, band1);
        const auto low2 = _mm256_unpacklo_ps (band2, zero), high2 = _mm256_unpackhi_ps (band2, zero);
        // Each holds row k in its lower half and row k + 4 in its upper one.
        const F pairs[4] { _mm256_shuffle_ps (low01, low2, 0x44), _mm256_shuffle_ps (low01, low2, 0xee),
                           _mm256_shuffle_ps (high01, high2, 0x44), _mm256_shuffle_ps (high01, high2, 0xee) };

        for (int k = 0; k < 4; ++k)
        {
            _mm_storeu_ps (rows + stride * k, _mm256_castps256_ps128 (pairs[k]));
            _mm_storeu_ps (rows + stride * (k + 4), _mm256_extractf128_ps (pairs[k], 1));
        }
    }

    /** The first three lanes of eight rows of four, `stride` floats apart,
        as three bands. */
    static void loadRows (const float* rows, int stride, F& band0, F& band1, F& band2) noexcept
    {
        F pairs[4];

        for (int k = 0; k < 4; ++k)
            pairs[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows + stride * k)),
                                             _mm_loadu_ps (rows + stride * (k + 4)), 1);

        const auto low01 = _mm256_unpacklo_ps (pairs[0], pairs[1]),
                   high01 = _mm256_unpackhi_ps (pairs[0], pairs[1]);
        const auto low23 = _mm256_unpacklo_ps (pairs[2], pairs[3]),
                   high23 = _mm256_unpackhi_ps (pairs[2], pairs[3]);
        band0 = _mm256_shuffle_ps (low01, low23, 0x44);
        band1 = _mm256_shuffle_ps (low01, low23, 0xee);
        band2 = _mm256_shuffle_ps (high01, high23, 0x44);
    }
};
} // namespace

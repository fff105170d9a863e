#pragma once

// Four independent values computed side by side: four samples of one filter,
// or four samples of one band's dynamics. Every operation is the
// plain IEEE operation of each lane (never fused, never approximated), so a
// lane computes bit for bit what the same arithmetic on one value computes,
// whichever instruction set carries it out.
//
// `PlainIsa` is portable C++ and the reference. `FourLaneIsa` is SSE2 on
// x86-64 and NEON on 64-bit ARM, and the plain one elsewhere.
//
// Each set has three types: F (`width` floats), D (as many doubles) and I
// (as many 32-bit integers), with the operations the filters, the dynamics
// and the decibel arithmetic need, and names a four-lane and an eight-lane
// set, `Quad` and `Octo`, for work that goes from sample to sample.
// Avx2Lanes.h adds an eight-lane set.

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define GRUX_LANES_SSE2 1
#elif defined(__aarch64__) || defined(_M_ARM64)
#include <arm_neon.h>
#define GRUX_LANES_NEON 1
#endif

// The per-sample arithmetic is a chain of small steps; left as calls, each
// would pass its vectors through memory.
#if defined(_MSC_VER)
#define GRUX_ALWAYS_INLINE __forceinline
#else
#define GRUX_ALWAYS_INLINE inline __attribute__ ((always_inline))
#endif

namespace lanes
{
/** Eight lanes as two vectors of four, for the work done one sample at a
    time with eight values side by side, on sets without eight-lane vectors. */
template <typename Q>
struct TwoQuads
{
    struct F
    {
        typename Q::F low, high;
    };
    struct I
    {
        typename Q::I low, high;
    };

    static F load (const float* p) noexcept { return { Q::load (p), Q::load (p + 4) }; }
    static void store (float* p, F a) noexcept
    {
        Q::store (p, a.low);
        Q::store (p + 4, a.high);
    }
    static F add (F a, F b) noexcept { return { Q::add (a.low, b.low), Q::add (a.high, b.high) }; }
    static F sub (F a, F b) noexcept { return { Q::sub (a.low, b.low), Q::sub (a.high, b.high) }; }
    static F mul (F a, F b) noexcept { return { Q::mul (a.low, b.low), Q::mul (a.high, b.high) }; }
    static I greater (F a, F b) noexcept
    {
        return { Q::greater (a.low, b.low), Q::greater (a.high, b.high) };
    }
    static F select (I mask, F ifTrue, F ifFalse) noexcept
    {
        return { Q::select (mask.low, ifTrue.low, ifFalse.low),
                 Q::select (mask.high, ifTrue.high, ifFalse.high) };
    }
    static F selectBySign (F by, F ifNegative, F otherwise) noexcept
    {
        return { Q::selectBySign (by.low, ifNegative.low, otherwise.low),
                 Q::selectBySign (by.high, ifNegative.high, otherwise.high) };
    }
};

//==============================================================================
// Portable C++.

struct PlainF
{
    float v[4];
};

struct PlainD
{
    double v[4];
};

struct PlainI
{
    int32_t v[4];
};

struct PlainIsa
{
    using F = PlainF;
    using D = PlainD;
    using I = PlainI;
    static constexpr const char* name = "plain";
    static constexpr int width = 4;
    using Quad = PlainIsa; // four lanes, for work done one sample at a time
    using Octo = TwoQuads<PlainIsa>;

    static F load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static F fill (float x) noexcept { return { { x, x, x, x } }; }
    static void store (float* p, F a) noexcept
    {
        for (int k = 0; k < 4; ++k)
            p[k] = a.v[k];
    }

    template <typename Op>
    static F map (F a, F b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    template <typename Op>
    static D map (D a, D b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    template <typename Op>
    static I map (I a, I b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }

    static F add (F a, F b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x + y; });
    }
    static F sub (F a, F b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x - y; });
    }
    static F mul (F a, F b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x * y; });
    }
    static F div (F a, F b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x / y; });
    }
    // As the SSE2 instructions: the second operand when the comparison fails.
    static F min (F a, F b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x < y ? x : y; });
    }
    static F max (F a, F b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x > y ? x : y; });
    }

    /** Rows become columns: afterwards a holds the first lane of each, and so on. */
    static void transpose (F& a, F& b, F& c, F& d) noexcept
    {
        const F rows[4] { a, b, c, d };
        F* columns[4] { &a, &b, &c, &d };
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                columns[i]->v[j] = rows[j].v[i];
    }

    /** Lanes where a > b hold all ones, the others zero. */
    static I greater (F a, F b) noexcept
    {
        return { { a.v[0] > b.v[0] ? -1 : 0, a.v[1] > b.v[1] ? -1 : 0, a.v[2] > b.v[2] ? -1 : 0,
                   a.v[3] > b.v[3] ? -1 : 0 } };
    }
    static I greaterOrEqual (F a, F b) noexcept
    {
        return { { a.v[0] >= b.v[0] ? -1 : 0, a.v[1] >= b.v[1] ? -1 : 0, a.v[2] >= b.v[2] ? -1 : 0,
                   a.v[3] >= b.v[3] ? -1 : 0 } };
    }
    /** `ifTrue` where the mask is set, `ifFalse` elsewhere. */
    static F select (I mask, F ifTrue, F ifFalse) noexcept
    {
        F r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = mask.v[k] != 0 ? ifTrue.v[k] : ifFalse.v[k];
        return r;
    }
    /** `ifNegative` where the sign bit of `by` is set, `otherwise` elsewhere. */
    static F selectBySign (F by, F ifNegative, F otherwise) noexcept
    {
        F r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = bits (by).v[k] < 0 ? ifNegative.v[k] : otherwise.v[k];
        return r;
    }

    /** `x` where the mask is set, +0 elsewhere (a `select` with zero). */
    static F keep (I mask, F x) noexcept { return fromBits (bitAnd (mask, bits (x))); }
    /** +0 where the mask is set, `x` elsewhere. */
    static F clear (I mask, F x) noexcept
    {
        I r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = ~mask.v[k] & bits (x).v[k];
        return fromBits (r);
    }

    /** True when the mask is set in every lane. */
    static bool all (I mask) noexcept
    {
        return mask.v[0] != 0 && mask.v[1] != 0 && mask.v[2] != 0 && mask.v[3] != 0;
    }

    static I bits (F a) noexcept
    {
        I r;
        std::memcpy (r.v, a.v, sizeof (r.v));
        return r;
    }
    static F fromBits (I a) noexcept
    {
        F r;
        std::memcpy (r.v, a.v, sizeof (r.v));
        return r;
    }
    static I fill (int32_t x) noexcept { return { { x, x, x, x } }; }
    static I bitAnd (I a, I b) noexcept
    {
        return map (a, b, [] (int32_t x, int32_t y) { return x & y; });
    }
    static I bitOr (I a, I b) noexcept
    {
        return map (a, b, [] (int32_t x, int32_t y) { return x | y; });
    }
    static I shiftRight (I a, int count) noexcept
    {
        I r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = (int32_t)((uint32_t)a.v[k] >> count);
        return r;
    }
    static I sub (I a, I b) noexcept
    {
        return map (a, b, [] (int32_t x, int32_t y) { return (int32_t)((uint32_t)x - (uint32_t)y); });
    }
    static D toDouble (I a) noexcept
    {
        return { { (double)a.v[0], (double)a.v[1], (double)a.v[2], (double)a.v[3] } };
    }

    static D widen (F a) noexcept
    {
        return { { (double)a.v[0], (double)a.v[1], (double)a.v[2], (double)a.v[3] } };
    }
    static F narrow (D a) noexcept
    {
        return { { (float)a.v[0], (float)a.v[1], (float)a.v[2], (float)a.v[3] } };
    }
    static D fill (double x) noexcept { return { { x, x, x, x } }; }
    static D add (D a, D b) noexcept
    {
        return map (a, b, [] (double x, double y) { return x + y; });
    }
    static D sub (D a, D b) noexcept
    {
        return map (a, b, [] (double x, double y) { return x - y; });
    }
    static D mul (D a, D b) noexcept
    {
        return map (a, b, [] (double x, double y) { return x * y; });
    }
    static D div (D a, D b) noexcept
    {
        return map (a, b, [] (double x, double y) { return x / y; });
    }

    /** 2^n for lanes holding whole numbers n of moderate size (|n| < 1000),
        `magic` added to them beforehand (see `magic`). */
    static D powerOfTwo (D magicAdded) noexcept
    {
        D r;
        for (int k = 0; k < 4; ++k)
        {
            uint64_t word;
            std::memcpy (&word, &magicAdded.v[k], sizeof (word));
            word = (word - magicBits + 1023u) << 52;
            std::memcpy (&r.v[k], &word, sizeof (word));
        }
        return r;
    }

    /** 1.5 * 2^52: added to a double of moderate size, it leaves the value
        rounded to a whole number (ties to even) in the low bits. */
    static constexpr double magic = 6755399441055744.0;
    static constexpr uint64_t magicBits = 0x4338000000000000u;
};

//==============================================================================
#if GRUX_LANES_SSE2

struct Sse2D
{
    __m128d lo, hi;
};

struct Sse2Isa
{
    using F = __m128;
    using D = Sse2D;
    using I = __m128i;
    static constexpr const char* name = "SSE2";
    static constexpr int width = 4;
    using Quad = Sse2Isa; // four lanes, for work done one sample at a time
    using Octo = TwoQuads<Sse2Isa>;

    static F load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static F fill (float x) noexcept { return _mm_set1_ps (x); }
    static void store (float* p, F a) noexcept { _mm_storeu_ps (p, a); }

    static F add (F a, F b) noexcept { return _mm_add_ps (a, b); }
    static F sub (F a, F b) noexcept { return _mm_sub_ps (a, b); }
    static F mul (F a, F b) noexcept { return _mm_mul_ps (a, b); }
    static F div (F a, F b) noexcept { return _mm_div_ps (a, b); }
    static F min (F a, F b) noexcept { return _mm_min_ps (a, b); }
    static F max (F a, F b) noexcept { return _mm_max_ps (a, b); }

    static void transpose (F& a, F& b, F& c, F& d) noexcept { _MM_TRANSPOSE4_PS (a, b, c, d); }

    static I greater (F a, F b) noexcept { return _mm_castps_si128 (_mm_cmpgt_ps (a, b)); }
    static I greaterOrEqual (F a, F b) noexcept { return _mm_castps_si128 (_mm_cmpge_ps (a, b)); }
    static F select (I mask, F ifTrue, F ifFalse) noexcept
    {
        const auto m = _mm_castsi128_ps (mask);
        return _mm_or_ps (_mm_and_ps (m, ifTrue), _mm_andnot_ps (m, ifFalse));
    }
    static bool all (I mask) noexcept { return _mm_movemask_ps (_mm_castsi128_ps (mask)) == 0xf; }
    static F selectBySign (F by, F ifNegative, F otherwise) noexcept
    {
        return select (_mm_srai_epi32 (_mm_castps_si128 (by), 31), ifNegative, otherwise);
    }
    static F keep (I mask, F x) noexcept { return _mm_and_ps (_mm_castsi128_ps (mask), x); }
    static F clear (I mask, F x) noexcept { return _mm_andnot_ps (_mm_castsi128_ps (mask), x); }

    static I bits (F a) noexcept { return _mm_castps_si128 (a); }
    static F fromBits (I a) noexcept { return _mm_castsi128_ps (a); }
    static I fill (int32_t x) noexcept { return _mm_set1_epi32 (x); }
    static I bitAnd (I a, I b) noexcept { return _mm_and_si128 (a, b); }
    static I bitOr (I a, I b) noexcept { return _mm_or_si128 (a, b); }
    static I shiftRight (I a, int count) noexcept { return _mm_srl_epi32 (a, _mm_cvtsi32_si128 (count)); }
    static I sub (I a, I b) noexcept { return _mm_sub_epi32 (a, b); }
    static D toDouble (I a) noexcept
    {
        return { _mm_cvtepi32_pd (a), _mm_cvtepi32_pd (_mm_shuffle_epi32 (a, 0xee)) };
    }

    static D widen (F a) noexcept { return { _mm_cvtps_pd (a), _mm_cvtps_pd (_mm_movehl_ps (a, a)) }; }
    static F narrow (D a) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (a.lo), _mm_cvtpd_ps (a.hi)); }
    static D fill (double x) noexcept { return { _mm_set1_pd (x), _mm_set1_pd (x) }; }
    static D add (D a, D b) noexcept { return { _mm_add_pd (a.lo, b.lo), _mm_add_pd (a.hi, b.hi) }; }
    static D sub (D a, D b) noexcept { return { _mm_sub_pd (a.lo, b.lo), _mm_sub_pd (a.hi, b.hi) }; }
    static D mul (D a, D b) noexcept { return { _mm_mul_pd (a.lo, b.lo), _mm_mul_pd (a.hi, b.hi) }; }
    static D div (D a, D b) noexcept { return { _mm_div_pd (a.lo, b.lo), _mm_div_pd (a.hi, b.hi) }; }

    static D powerOfTwo (D magicAdded) noexcept
    {
        const auto offset = _mm_set1_epi64x ((long long)(PlainIsa::magicBits - 1023u));
        const auto scale = [&offset] (__m128d x)
        { return _mm_castsi128_pd (_mm_slli_epi64 (_mm_sub_epi64 (_mm_castpd_si128 (x), offset), 52)); };
        return { scale (magicAdded.lo), scale (magicAdded.hi) };
    }

    static constexpr double magic = PlainIsa::magic;
};

using FourLaneIsa = Sse2Isa;

//==============================================================================
#elif GRUX_LANES_NEON

struct NeonD
{
    float64x2_t lo, hi;
};

struct NeonIsa
{
    using F = float32x4_t;
    using D = NeonD;
    using I = int32x4_t;
    static constexpr const char* name = "NEON";
    static constexpr int width = 4;
    using Quad = NeonIsa; // four lanes, for work done one sample at a time
    using Octo = TwoQuads<NeonIsa>;

    static F load (const float* p) noexcept { return vld1q_f32 (p); }
    static F fill (float x) noexcept { return vdupq_n_f32 (x); }
    static void store (float* p, F a) noexcept { vst1q_f32 (p, a); }

    static F add (F a, F b) noexcept { return vaddq_f32 (a, b); }
    static F sub (F a, F b) noexcept { return vsubq_f32 (a, b); }
    static F mul (F a, F b) noexcept { return vmulq_f32 (a, b); }
    static F div (F a, F b) noexcept { return vdivq_f32 (a, b); }
    // NEON's own min and max treat NaN differently from the plain rule.
    static F min (F a, F b) noexcept { return vbslq_f32 (vcltq_f32 (a, b), a, b); }
    static F max (F a, F b) noexcept { return vbslq_f32 (vcgtq_f32 (a, b), a, b); }

    static void transpose (F& a, F& b, F& c, F& d) noexcept
    {
        const auto ab = vtrnq_f32 (a, b), cd = vtrnq_f32 (c, d);
        a = vcombine_f32 (vget_low_f32 (ab.val[0]), vget_low_f32 (cd.val[0]));
        b = vcombine_f32 (vget_low_f32 (ab.val[1]), vget_low_f32 (cd.val[1]));
        c = vcombine_f32 (vget_high_f32 (ab.val[0]), vget_high_f32 (cd.val[0]));
        d = vcombine_f32 (vget_high_f32 (ab.val[1]), vget_high_f32 (cd.val[1]));
    }

    static I greater (F a, F b) noexcept { return vreinterpretq_s32_u32 (vcgtq_f32 (a, b)); }
    static I greaterOrEqual (F a, F b) noexcept { return vreinterpretq_s32_u32 (vcgeq_f32 (a, b)); }
    static F select (I mask, F ifTrue, F ifFalse) noexcept
    {
        return vbslq_f32 (vreinterpretq_u32_s32 (mask), ifTrue, ifFalse);
    }
    static bool all (I mask) noexcept { return vminvq_u32 (vreinterpretq_u32_s32 (mask)) != 0; }
    static F selectBySign (F by, F ifNegative, F otherwise) noexcept
    {
        return select (vshrq_n_s32 (vreinterpretq_s32_f32 (by), 31), ifNegative, otherwise);
    }
    static F keep (I mask, F x) noexcept
    {
        return vreinterpretq_f32_s32 (vandq_s32 (mask, vreinterpretq_s32_f32 (x)));
    }
    static F clear (I mask, F x) noexcept
    {
        return vreinterpretq_f32_s32 (vbicq_s32 (vreinterpretq_s32_f32 (x), mask));
    }

    static I bits (F a) noexcept { return vreinterpretq_s32_f32 (a); }
    static F fromBits (I a) noexcept { return vreinterpretq_f32_s32 (a); }
    static I fill (int32_t x) noexcept { return vdupq_n_s32 (x); }
    static I bitAnd (I a, I b) noexcept { return vandq_s32 (a, b); }
    static I bitOr (I a, I b) noexcept { return vorrq_s32 (a, b); }
    static I shiftRight (I a, int count) noexcept
    {
        return vreinterpretq_s32_u32 (vshlq_u32 (vreinterpretq_u32_s32 (a), vdupq_n_s32 (-count)));
    }
    static I sub (I a, I b) noexcept { return vsubq_s32 (a, b); }
    static D toDouble (I a) noexcept
    {
        return { vcvtq_f64_s64 (vmovl_s32 (vget_low_s32 (a))), vcvtq_f64_s64 (vmovl_high_s32 (a)) };
    }

    static D widen (F a) noexcept { return { vcvt_f64_f32 (vget_low_f32 (a)), vcvt_high_f64_f32 (a) }; }
    static F narrow (D a) noexcept { return vcvt_high_f32_f64 (vcvt_f32_f64 (a.lo), a.hi); }
    static D fill (double x) noexcept { return { vdupq_n_f64 (x), vdupq_n_f64 (x) }; }
    static D add (D a, D b) noexcept { return { vaddq_f64 (a.lo, b.lo), vaddq_f64 (a.hi, b.hi) }; }
    static D sub (D a, D b) noexcept { return { vsubq_f64 (a.lo, b.lo), vsubq_f64 (a.hi, b.hi) }; }
    static D mul (D a, D b) noexcept { return { vmulq_f64 (a.lo, b.lo), vmulq_f64 (a.hi, b.hi) }; }
    static D div (D a, D b) noexcept { return { vdivq_f64 (a.lo, b.lo), vdivq_f64 (a.hi, b.hi) }; }

    static D powerOfTwo (D magicAdded) noexcept
    {
        const auto offset = vdupq_n_u64 (PlainIsa::magicBits - 1023u);
        const auto scale = [&offset] (float64x2_t x)
        { return vreinterpretq_f64_u64 (vshlq_n_u64 (vsubq_u64 (vreinterpretq_u64_f64 (x), offset), 52)); };
        return { scale (magicAdded.lo), scale (magicAdded.hi) };
    }

    static constexpr double magic = PlainIsa::magic;
};

using FourLaneIsa = NeonIsa;

#else

using FourLaneIsa = PlainIsa;

#endif
} // namespace lanes

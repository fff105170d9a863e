/*
 * Wraps four floats in one value type whose storage is chosen at compile time: an SSE register, a
 * NEON register or a plain array. The three branches offer the same loads, fills, stores and
 * operators, so calling code is written once. Values enter through load or fill, are combined by
 * the operators and return to memory through store.
 */
#pragma once

// Four single-precision lanes, for code that works on several independent
// samples at once. Every operation is the plain IEEE single-precision add or
// multiply of each lane (never fused), so a lane computes bit for bit what
// the same arithmetic on one float computes.

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define GRUX_FLOAT_LANES_SSE 1
#elif defined(__ARM_NEON) || defined(_M_ARM64)
#include <arm_neon.h>
// With neither macro defined, both read as 0 in the #if tests below and the array branch is
// compiled.
#define GRUX_FLOAT_LANES_NEON 1
#endif

struct FloatLanes
{
    static constexpr int size = 4;

#if GRUX_FLOAT_LANES_SSE
    __m128 v;

    // Needs four readable floats at p but no 16-byte alignment, so a run may start at any element.
    static FloatLanes load (const float* p) noexcept
    {
        return { _mm_loadu_ps (p) };
    }
    static FloatLanes fill (float x) noexcept
    {
        return { _mm_set1_ps (x) };
    }
    void store (float* p) const noexcept
    {
        _mm_storeu_ps (p, v);
    }
    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept
    {
        return { _mm_add_ps (a.v, b.v) };
    }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept
    {
        return { _mm_mul_ps (a.v, b.v) };
    }
#elif GRUX_FLOAT_LANES_NEON
    float32x4_t v;

    static FloatLanes load (const float* p) noexcept
    {
        return { vld1q_f32 (p) };
    }
    static FloatLanes fill (float x) noexcept
    {
        return { vdupq_n_f32 (x) };
    }
    void store (float* p) const noexcept
    {
        vst1q_f32 (p, v);
    }
    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept
    {
        return { vaddq_f32 (a.v, b.v) };
    }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept
    {
        return { vmulq_f32 (a.v, b.v) };
    }
#else
    float v[4];

    static FloatLanes load (const float* p) noexcept
    {
        return { { p[0], p[1], p[2], p[3] } };
    }
    static FloatLanes fill (float x) noexcept
    {
        return { { x, x, x, x } };
    }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept
    {
        return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } };
    }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept
    {
        return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } };
    }
#endif

    // Built on operator+ alone, so one definition serves all three branches; adding fill (0.5f) to
    // lanes 1, 2, 3, 4 leaves 1.5, 2.5, 3.5, 4.5.
    FloatLanes& operator+= (FloatLanes other) noexcept
    {
        return *this = *this + other;
    }
};

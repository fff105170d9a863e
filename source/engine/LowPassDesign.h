#pragma once

#include <array>

/** The stored half of a 513-tap symmetric FIR low-pass: coefficient m weights
    the input delayed by m and by 512 - m samples, coefficient 256 the centre tap.
*/
using LowPassKernel = std::array<float, 257>;

inline constexpr int lowPassCentreTap = 256;
inline constexpr int lowPassTaps = 513;

/** Designs the crossover low-pass for a sample rate and a cutoff: a
    Blackman-windowed sinc normalised to a DC gain of exactly 1.

    The cutoff is clamped to between 0.00001 and 0.45 times the sample rate.
    A pure function: identical arguments always give identical coefficients, so
    the engine and anything drawing its response agree.
*/
LowPassKernel& designLowPass (LowPassKernel& output, double sampleRate, float cutoff) noexcept;

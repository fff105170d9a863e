#pragma once

#include "LowPassDesign.h"

#include <cstddef>
#include <vector>

/** The zero-phase amplitude responses of the crossover's two low-passes,
    sampled along a plot's logarithmic frequency axis: width + 1 points from
    20 Hz at x = 0 to 20 kHz at x = width.

    The cosines of the response sums depend only on the sample rate and the
    plot's width, so they are tabulated once for each pair; new kernels then
    cost one pass of multiply-adds instead of half a million cosines. The
    values are exactly those of evaluating each sum afresh. */
class CrossoverResponse
{
public:
    /** Brings the responses up to date; does nothing when the kernels, the
        rate and the width are those of the last call. */
    void update (const LowPassKernel& lowKernel, const LowPassKernel& highKernel, double sampleRate,
                 int width);

    int getNumPoints() const noexcept { return (int)lowResponse.size(); }
    float lowAt (int point) const noexcept { return lowResponse[(std::size_t)point]; }
    float highAt (int point) const noexcept { return highResponse[(std::size_t)point]; }

    /** The frequency shown at x = `point` on a plot `width` pixels wide. */
    static float frequencyAtPoint (int point, int width) noexcept;

private:
    void tabulateCosines();
    float amplitudeAt (const LowPassKernel& kernel, int point) const noexcept;

    double rate = -1.0;
    int width = -1;
    bool haveKernels = false;
    LowPassKernel low {}, high {};
    std::vector<double> cosines; // lowPassCentreTap per point, by point then tap
    std::vector<float> lowResponse, highResponse;
};

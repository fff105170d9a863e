/*
 * Evaluates both filters at each plot column by weighting their taps with tabulated cosines. The
 * update step compares its arguments with stored copies, rebuilds the table only when the rate or
 * width changed, then recomputes both curves. Evaluation reads that table by row, so it must
 * already match the current width.
 */
#include "CrossoverResponse.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
} // namespace

float CrossoverResponse::frequencyAtPoint (int point, int plotWidth) noexcept
{
    // A width of zero or less divides by 1 instead. Halfway along, t = 0.5 gives about 31.6 * 20 =
    // 632 Hz.
    const auto t = std::clamp ((float)point / std::max ((float)plotWidth, 1.0f), 0.0f, 1.0f);
    return std::pow (1000.0f, t) * 20.0f;
}

void CrossoverResponse::update (const LowPassKernel& lowKernel, const LowPassKernel& highKernel,
                                double sampleRate, int plotWidth)
{
    // Written as a negated equality so that a NaN rate counts as changed.
    const auto axisChanged = !(sampleRate == rate) || plotWidth != width;
    const auto kernelsChanged = !haveKernels || lowKernel != low || highKernel != high;

    if (!axisChanged && !kernelsChanged)
        return;

    if (axisChanged)
    {
        // Both are stored first because tabulateCosines reads the members.
        rate = sampleRate;
        width = plotWidth;
        tabulateCosines();
    }

    low = lowKernel;
    high = highKernel;
    haveKernels = true;

    const auto points = std::max (width + 1, 0);
    lowResponse.resize ((size_t)points);
    highResponse.resize ((size_t)points);

    for (int j = 0; j < points; ++j)
    {
        lowResponse[(size_t)j] = amplitudeAt (low, j);
        highResponse[(size_t)j] = amplitudeAt (high, j);
    }
}

void CrossoverResponse::tabulateCosines()
{
    const auto points = std::max (width + 1, 0);
    cosines.resize ((size_t)points * (size_t)lowPassCentreTap);

    for (int j = 0; j < points; ++j)
    {
        // Radians per second; dividing by the rate below makes it radians per sample.
        const auto omega = (double)frequencyAtPoint (j, width) * twoPi;
        auto* row = cosines.data() + (size_t)j * (size_t)lowPassCentreTap;

        for (int k = 0; k < lowPassCentreTap; ++k)
            row[k] = std::cos ((double)(lowPassCentreTap - k) * omega / rate);
    }
}

float CrossoverResponse::amplitudeAt (const LowPassKernel& kernel, int point) const noexcept
{
    // Each stored coefficient but the centre stands for two symmetric taps.
    const auto* row = cosines.data() + (size_t)point * (size_t)lowPassCentreTap;
    auto sum = (double)kernel[lowPassCentreTap];

    for (int k = 0; k < lowPassCentreTap; ++k)
        sum += (double)(2.0f * kernel[(size_t)k]) * row[k];

    return (float)sum;
}

#include "LowPassDesign.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;
constexpr double inverseWindowLength = 0.001953125; // 1 / 512

double normalisedCutoff (double sampleRate, float cutoff) noexcept
{
    const auto fc = static_cast<double> (cutoff) / sampleRate;

    // A NaN (from a nonsensical rate) is treated like a cutoff above the
    // limit, so the design never produces NaN coefficients.
    if (fc > 0.45 || std::isnan (fc))
        return 0.45;

    if (fc < 0.00001)
        return 0.00001;

    return fc;
}

double blackmanWindow (int i) noexcept
{
    return 0.42 - 0.5 * std::cos (i * twoPi * inverseWindowLength) +
           0.08 * std::cos (i * fourPi * inverseWindowLength);
}

/** The window depends on nothing but the tap, so it is worked out once, when
    the program is loaded, rather than at every design (two thirds of a
    design's cost, on the audio thread while a crossover moves). */
const std::array<double, lowPassCentreTap + 1> windowTable = []
{
    std::array<double, lowPassCentreTap + 1> table {};

    for (int i = 0; i <= lowPassCentreTap; ++i)
        table[(size_t)i] = blackmanWindow (i);

    return table;
}();

double idealLowPass (int n, double fc) noexcept
{
    if (n == 0)
        return 2.0 * fc;

    return std::sin (n * (fc * twoPi)) / (n * pi);
}
} // namespace

LowPassKernel& designLowPass (LowPassKernel& output, double sampleRate, float cutoff) noexcept
{
    const auto fc = normalisedCutoff (sampleRate, cutoff);

    for (int i = 0; i <= lowPassCentreTap; ++i)
        output[(size_t)i] =
            static_cast<float> (windowTable[(size_t)i] * idealLowPass (i - lowPassCentreTap, fc));

    // DC gain of all 513 taps: every stored coefficient but the centre counts twice.
    double dcGain = 0.0;

    for (int i = 0; i < lowPassCentreTap; ++i)
        dcGain += static_cast<double> (2.0f * output[(size_t)i]);

    dcGain += static_cast<double> (output[lowPassCentreTap]);

    const auto norm = static_cast<float> (dcGain);

    for (auto& c : output)
        c = c / norm;

    return output;
}

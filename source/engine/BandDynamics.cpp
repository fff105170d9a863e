/*
 * Turns time constants and ratios into the per-sample coefficients and slope factors that the
 * level detector, gain smoothers and gain computers multiply by.
 */
#include "BandDynamics.h"

#include <cmath>

namespace band_dynamics
{
namespace
{
    constexpr double detectorAttackSeconds = 0.0003;
    constexpr double detectorReleaseSeconds = 0.04;

    /** The coefficient of a one-pole smoother that covers 1 - 1/e of a step in
        the given number of samples. */
    float onePoleCoefficient (double timeTimesRate) noexcept
    {
        // The share of the distance to the input left after one sample, so larger is slower: 14.4
        // samples give about 0.933, and zero gives 0, an immediate jump.
        return static_cast<float> (std::exp (-1.0 / timeTimesRate));
    }
} // namespace

Smoothing detectorFor (double sampleRate) noexcept
{
    Smoothing detector;
    detector.detectorRelease = onePoleCoefficient (sampleRate * detectorReleaseSeconds);
    detector.detectorAttack = onePoleCoefficient (sampleRate * detectorAttackSeconds);
    return detector;
}

GainComputer gainComputerFor (const CompressionCharacter& character, double sampleRate) noexcept
{
    const auto coefficientFor = [sampleRate] (float ms)
    { return onePoleCoefficient (static_cast<double> (ms) * 0.001 * sampleRate); };

    GainComputer computer;
    computer.kneeDb = character.kneeDb;
    // The dB of gain change per dB past the threshold, beyond the knee: ratio 4 gives 0.75, so 8
    // dB under asks for 6 dB of boost; ratio 1 gives none.
    computer.upRatioTerm = 1.0f - 1.0f / character.upRatio;
    computer.downRatioTerm = 1.0f - 1.0f / character.downRatio;
    computer.maxBoostDb = character.maxBoostDb;
    computer.downAttack = coefficientFor (character.downAttackMs);
    computer.downRelease = coefficientFor (character.downReleaseMs);
    computer.upAttack = coefficientFor (character.upAttackMs);
    computer.upRelease = coefficientFor (character.upReleaseMs);
    return computer;
}
} // namespace band_dynamics

#pragma once

/** What one compression mode stands for: the gain computers' attack and
    release times, the knee, the two ratios and the ceiling of the boost.
*/
struct CompressionCharacter
{
    float downAttackMs = 0.0f;
    float downReleaseMs = 0.0f;
    float upAttackMs = 0.0f;
    float upReleaseMs = 0.0f;
    float kneeDb = 0.0f;
    float downRatio = 1.0f;
    float upRatio = 1.0f;
    float maxBoostDb = 0.0f;
};

/** The built-in characters, indexed by the mode's choice index. */
const CompressionCharacter& characterForMode (int modeIndex) noexcept;

/** The character for a (possibly fractional, while ramping) mode value: a
    linear mixture of the two neighbouring rows, so a change from the first to
    the last mode passes through the middle one.
*/
CompressionCharacter interpolateCharacter (float mode) noexcept;

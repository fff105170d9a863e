#include "CompressionCharacter.h"

#include <algorithm>
#include <array>

namespace
{
// downAttack, downRelease, upAttack, upRelease (ms), knee (dB), downRatio, upRatio, maxBoost (dB)
constexpr std::array<CompressionCharacter, 3> characterTable { {
    { 20.0f, 200.0f, 30.0f, 250.0f, 12.0f, 2.5f, 2.0f, 12.0f }, // SMOOTH
    { 12.0f, 80.0f, 10.0f, 120.0f, 6.0f, 5.0f, 3.0f, 18.0f },   // PUNCH
    { 1.0f, 30.0f, 2.0f, 40.0f, 0.0f, 16.0f, 8.0f, 30.0f },     // DESTROY
} };

float mix (float a, float b, float f) noexcept
{
    return (1.0f - f) * a + f * b;
}
} // namespace

const CompressionCharacter& characterForMode (int modeIndex) noexcept
{
    return characterTable[(size_t)std::clamp (modeIndex, 0, 2)];
}

CompressionCharacter interpolateCharacter (float mode) noexcept
{
    // Truncation towards zero, then limited to the table. Limiting the float
    // first gives the same index for every finite value and keeps the
    // conversion to int defined for any input, NaN included.
    const auto limited = mode >= 0.0f ? std::min (mode, 2.0f) : 0.0f;
    const auto i = static_cast<int> (limited);
    const auto j = std::min (i + 1, 2);
    const auto f = mode - static_cast<float> (i);

    const auto& a = characterForMode (i);
    const auto& b = characterForMode (j);

    return { mix (a.downAttackMs, b.downAttackMs, f),
             mix (a.downReleaseMs, b.downReleaseMs, f),
             mix (a.upAttackMs, b.upAttackMs, f),
             mix (a.upReleaseMs, b.upReleaseMs, f),
             mix (a.kneeDb, b.kneeDb, f),
             mix (a.downRatio, b.downRatio, f),
             mix (a.upRatio, b.upRatio, f),
             mix (a.maxBoostDb, b.maxBoostDb, f) };
}

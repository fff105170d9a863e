#pragma once

#include <array>
#include <cmath>

/** One block's worth of parameter values, each in its parameter's own unit.

    The field order is the parameter order; `engineSettingFields` lists the
    fields in that order so that code filling a record from an ordered list of
    values needs no second copy of it.
*/
struct EngineSettings
{
    float amount = 0.0f;        // percent, 0 to 100
    float bitcrush = 0.0f;      // percent, 0 to 100
    float output = 0.0f;        // dB, -24 to 24
    float up = 0.0f;            // percent, 0 to 200
    float down = 0.0f;          // percent, 0 to 200
    float lowGain = 0.0f;       // dB, -12 to 12
    float midGain = 0.0f;       // dB, -12 to 12
    float highGain = 0.0f;      // dB, -12 to 12
    float lowCrossover = 0.0f;  // Hz, 40 to 1000
    float highCrossover = 0.0f; // Hz, 1500 to 12000
    float mode = 0.0f;          // choice index: 0 smooth, 1 punch, 2 destroy
};

inline constexpr std::array engineSettingFields {
    &EngineSettings::amount,       &EngineSettings::bitcrush,
    &EngineSettings::output,       &EngineSettings::up,
    &EngineSettings::down,         &EngineSettings::lowGain,
    &EngineSettings::midGain,      &EngineSettings::highGain,
    &EngineSettings::lowCrossover, &EngineSettings::highCrossover,
    &EngineSettings::mode
};

static_assert (sizeof (EngineSettings) == engineSettingFields.size() * sizeof (float),
               "engineSettingFields lists every field of EngineSettings");

/** The record with every infinite or NaN value replaced by 0, so that a bad
    value never reaches the signal and only affects its own field. */
inline EngineSettings withNonFiniteReplaced (EngineSettings settings) noexcept
{
    for (auto field : engineSettingFields)
        if (!std::isfinite (settings.*field))
            settings.*field = 0.0f;

    return settings;
}

#pragma once

// The settings that reach the signal through a linear ramp, and what each
// ramp holds. The crossovers are not among them: a new crossover frequency
// glides the filters' coefficients instead.

#include "EngineSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>

namespace ramped_settings
{
inline float fraction (float percent) noexcept
{
    return percent * 0.01f;
}

inline float gain (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

inline float asIs (float value) noexcept
{
    return value;
}

struct RampedSetting
{
    float EngineSettings::*field;
    float (*rampedValue) (float) noexcept; // what the ramp holds for a value of the field
};

/** In the order of the settings. */
inline constexpr std::array all {
    RampedSetting { &EngineSettings::amount, fraction },
    RampedSetting { &EngineSettings::bitcrush, fraction },
    RampedSetting { &EngineSettings::output, gain },
    RampedSetting { &EngineSettings::up, fraction },
    RampedSetting { &EngineSettings::down, fraction },
    RampedSetting { &EngineSettings::lowGain, gain },
    RampedSetting { &EngineSettings::midGain, gain },
    RampedSetting { &EngineSettings::highGain, gain },
    RampedSetting { &EngineSettings::mode, asIs },
};

/** Reached only for a setting without a ramp: not constexpr, so that asking
    for the ramp of such a setting does not compile. */
inline std::size_t noRampFor() noexcept
{
    return all.size();
}

/** The position of a setting's ramp among all ramps. */
constexpr std::size_t indexOf (float EngineSettings::*field) noexcept
{
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].field == field)
            return i;

    return noRampFor();
}
} // namespace ramped_settings

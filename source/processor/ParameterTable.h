#pragma once

// The plug-in's parameters, each fact stated once: the host's parameter
// objects, the engine's settings, the editor's bindings and the LV2
// description all read this table. Plain data without JUCE, so that
// build-time tools can read it too.

#include "engine/EngineSettings.h"

#include <array>
#include <cstddef>

/** The unit of a parameter's value, which hosts show as its label. */
enum class ParameterUnit
{
    percent,
    decibels,
    hertz,
    choice // an index into the parameter's choices, shown by name
};

/** How a unit is named: the label hosts show, and the unit of LV2's units
    vocabulary (empty when it has none). */
struct UnitNames
{
    const char* label;
    const char* lv2Unit;
};

constexpr UnitNames namesOf (ParameterUnit unit) noexcept
{
    switch (unit)
    {
        case ParameterUnit::percent:
            return { "%", "pc" };
        case ParameterUnit::decibels:
            return { "dB", "db" };
        case ParameterUnit::hertz:
            return { "Hz", "hz" };
        case ParameterUnit::choice:
            break;
    }

    return { "", "" };
}

/** One parameter. Hosts derive their automation IDs from `id` and store them
    in every project, so an ID never changes. */
struct ParameterDefinition
{
    const char* id;
    const char* name;
    ParameterUnit unit;
    float minimum, maximum, step;
    float skew; // below 1 the lower values get more of a control's travel
    float defaultValue;
    float EngineSettings::*setting; // what the parameter drives in the engine
    const char* const* choices;     // a choice parameter's names, by index
    int numChoices;

    constexpr bool isChoice() const noexcept { return unit == ParameterUnit::choice; }
};

namespace parameter_table
{
constexpr ParameterDefinition floatParameter (const char* id, const char* name, ParameterUnit unit,
                                              float minimum, float maximum, float step, float defaultValue,
                                              float EngineSettings::*setting, float skew = 1.0f) noexcept
{
    return { id, name, unit, minimum, maximum, step, skew, defaultValue, setting, nullptr, 0 };
}

template <std::size_t numChoices>
constexpr ParameterDefinition choiceParameter (const char* id, const char* name,
                                               const std::array<const char*, numChoices>& choices,
                                               int defaultIndex, float EngineSettings::*setting) noexcept
{
    const auto last = (float)(numChoices - 1);
    return { id,      name,           ParameterUnit::choice, 0.0f, last, 1.0f, 1.0f, (float)defaultIndex,
             setting, choices.data(), (int)numChoices };
}

/** The compression characters, by the mode's choice index. */
inline constexpr std::array<const char*, 3> modeChoices { "SMOOTH", "PUNCH", "DESTROY" };

using Unit = ParameterUnit;
using S = EngineSettings;

// clang-format off
//                                                    ID               name                    unit            min   max    step   default setting            skew
inline constexpr auto amount        = floatParameter ("amount",        "Amount",               Unit::percent,  0,    100,   0.01f, 70,     &S::amount);
inline constexpr auto bitcrush      = floatParameter ("bitcrush",      "Bitcrush",             Unit::percent,  0,    100,   0.01f, 0,      &S::bitcrush);
inline constexpr auto output        = floatParameter ("output",        "Output",               Unit::decibels, -24,  24,    0.01f, 0,      &S::output);
inline constexpr auto up            = floatParameter ("up",            "Upward compression",   Unit::percent,  0,    200,   0.01f, 100,    &S::up);
inline constexpr auto down          = floatParameter ("down",          "Downward compression", Unit::percent,  0,    200,   0.01f, 100,    &S::down);
inline constexpr auto lowGain       = floatParameter ("lowGain",       "Low band gain",        Unit::decibels, -12,  12,    0.01f, 0,      &S::lowGain);
inline constexpr auto midGain       = floatParameter ("midGain",       "Mid band gain",        Unit::decibels, -12,  12,    0.01f, 0,      &S::midGain);
inline constexpr auto highGain      = floatParameter ("highGain",      "High band gain",       Unit::decibels, -12,  12,    0.01f, 0,      &S::highGain);
inline constexpr auto lowCrossover  = floatParameter ("lowCrossover",  "Low crossover",        Unit::hertz,    40,   1000,  0.1f,  120,    &S::lowCrossover,  0.4f);
inline constexpr auto highCrossover = floatParameter ("highCrossover", "High crossover",       Unit::hertz,    1500, 12000, 0.1f,  6200,   &S::highCrossover, 0.6f);
inline constexpr auto mode          = choiceParameter ("mode",         "Mode",                 modeChoices,    /* default */ 1, &S::mode);
// clang-format on

/** Every parameter, in the order hosts list them. */
inline constexpr std::array inOrder { &amount,       &bitcrush,      &output,  &up,
                                      &down,         &lowGain,       &midGain, &highGain,
                                      &lowCrossover, &highCrossover, &mode };

constexpr bool drivesTheSettingsInTheirOrder() noexcept
{
    if (inOrder.size() != std::size (engineSettingFields))
        return false;

    for (std::size_t i = 0; i < inOrder.size(); ++i)
        if (inOrder[i]->setting != engineSettingFields[i])
            return false;

    return true;
}

static_assert (drivesTheSettingsInTheirOrder(),
               "the parameters drive every engine setting once, in the order of EngineSettings");
} // namespace parameter_table

/** How many parameters the plug-in has. */
inline constexpr std::size_t numParameters = parameter_table::inOrder.size();

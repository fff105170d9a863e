// How each parameter reaches the sound follows from its unit, and the
// compiler holds the engine's ramp list to that: a percentage through a ramp
// of its fraction, decibels through a ramp of their gain, a choice through a
// ramp of its index, and a frequency (a crossover) through the filters' glide
// instead of a ramp. A parameter added to the table without its ramp, or
// with the wrong one, does not compile.

#include "ParameterTable.h"
#include "engine/RampedSettings.h"

namespace
{
constexpr const ramped_settings::RampedSetting* rampOf (float EngineSettings::*field) noexcept
{
    for (const auto& setting : ramped_settings::all)
        if (setting.field == field)
            return &setting;

    return nullptr;
}

constexpr bool rampsAsItsUnitAsks (const ParameterDefinition& definition) noexcept
{
    const auto* ramp = rampOf (definition.setting);

    switch (definition.unit)
    {
        case ParameterUnit::percent:
            return ramp != nullptr && ramp->rampedValue == ramped_settings::fraction;
        case ParameterUnit::decibels:
            return ramp != nullptr && ramp->rampedValue == ramped_settings::gain;
        case ParameterUnit::choice:
            return ramp != nullptr && ramp->rampedValue == ramped_settings::asIs;
        case ParameterUnit::hertz:
            return ramp == nullptr;
    }

    return false;
}

constexpr bool everyParameterRampsAsItsUnitAsks() noexcept
{
    std::size_t rampedParameters = 0;

    for (const auto* definition : parameter_table::inOrder)
    {
        if (!rampsAsItsUnitAsks (*definition))
            return false;

        if (rampOf (definition->setting) != nullptr)
            ++rampedParameters;
    }

    return rampedParameters == ramped_settings::all.size();
}

static_assert (everyParameterRampsAsItsUnitAsks(),
               "each parameter has the ramp its unit asks for in ramped_settings::all (a frequency none), "
               "and the ramp list holds nothing else");
} // namespace

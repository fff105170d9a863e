#include "ControlPorts.h"

#include "processor/GruxProcessor.h"

#include <cmath>
#include <cstring>

ControlPorts::ControlPorts (GruxProcessor& processor)
{
    for (uint32_t i = 0; i < ports.size(); ++i)
    {
        const auto* id = lv2_ports::parameterAt (lv2_ports::firstParameter + i).id;
        ports[i].parameter = processor.parameters.getParameter (id);
        ports[i].rawValue = processor.parameters.getRawParameterValue (id);
    }
}

void ControlPorts::connect (uint32_t port, const float* data) noexcept
{
    if (lv2_ports::isParameter (port))
        ports[port - lv2_ports::firstParameter].data = data;
}

float ControlPorts::heldValue (const juce::RangedAudioParameter& parameter, float value) noexcept
{
    const auto& range = parameter.getNormalisableRange();

    if (std::isnan (value))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    // As if a host had set the parameter to this value: the parameter keeps
    // the value snapped to its steps, and the value the engine reads is
    // made from the parameter's normalised value, exactly as for the VST3.
    const auto normalised = parameter.convertTo0to1 (juce::jlimit (range.start, range.end, value));
    const auto kept = parameter.convertFrom0to1 (normalised);
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (kept));
}

void ControlPorts::apply() noexcept
{
    const auto keepAsSeen = keepPortsAsSeen;
    keepPortsAsSeen = false;

    for (auto& port : ports)
    {
        if (port.data == nullptr)
            continue;

        const auto value = *port.data;

        // Compared bit for bit, so that a port that stays NaN counts as unchanged.
        if (port.seen && std::memcmp (&value, &port.lastSeen, sizeof (float)) == 0)
            continue;

        port.lastSeen = value;
        port.seen = true;

        if (!keepAsSeen)
            port.rawValue->store (heldValue (*port.parameter, value), std::memory_order_relaxed);
    }
}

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

namespace
{
// Values are compared bit for bit, so that a port that stays NaN counts as unchanged.
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

bool ControlPorts::hasChange (const Port& port, float value) const noexcept
{
    return !port.seen.load (std::memory_order_acquire) ||
           bitsOf (value) != port.lastSeen.load (std::memory_order_relaxed);
}

void ControlPorts::keepRestoredValues() noexcept
{
    for (auto& port : ports)
    {
        port.keepFirstValue.store (port.data == nullptr);

        if (port.data != nullptr)
        {
            port.lastSeen.store (bitsOf (*port.data), std::memory_order_relaxed);
            port.seen.store (true, std::memory_order_release);
        }
    }
}

void ControlPorts::apply() noexcept
{
    for (auto& port : ports)
    {
        if (port.data == nullptr)
            continue;

        const auto value = *port.data;

        if (!hasChange (port, value))
            continue;

        if (!port.keepFirstValue.exchange (false))
            port.rawValue->store (heldValue (*port.parameter, value), std::memory_order_relaxed);

        port.lastSeen.store (bitsOf (value), std::memory_order_relaxed);
        port.seen.store (true, std::memory_order_release);
    }
}

float ControlPorts::valueToRunWith (size_t parameterIndex) const noexcept
{
    const auto& port = ports[parameterIndex];
    const auto* data = port.data;

    if (data != nullptr && !port.keepFirstValue.load())
        if (const auto value = *data; hasChange (port, value))
            return heldValue (*port.parameter, value);

    return port.rawValue->load (std::memory_order_relaxed);
}

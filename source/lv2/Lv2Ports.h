#pragma once

// The LV2 plug-ins' ports, by index. The control ports come first, so that
// the mono and the stereo plug-in (and the one editor both share) agree on
// them: one input per parameter, in parameter order, then the bypass switch
// and the latency report; the audio inputs and outputs follow.
//
// These indices, and the symbols the bundle gives them, are a contract with
// every saved session: hosts store control values, automation and
// connections by port index or symbol. Nothing here, nor the parameter
// table's order that the parameter ports follow, may change within a major
// version: even a parameter added after the last moves the bypass, latency
// and audio ports of every session saved before it.

#include "processor/ParameterTable.h"

#include <cstdint>

namespace lv2_ports
{
inline constexpr uint32_t firstParameter = 0;
inline constexpr uint32_t numParameterPorts = (uint32_t)numParameters;

/** On (1) unless the host bypasses the plug-in (0): the host's own bypass. */
inline constexpr uint32_t enabled = firstParameter + numParameterPorts;

/** An output that reports the latency in samples. */
inline constexpr uint32_t latency = enabled + 1;

inline constexpr uint32_t firstAudioInput = latency + 1;

constexpr uint32_t firstAudioOutput (int channels) noexcept
{
    return firstAudioInput + (uint32_t)channels;
}

constexpr uint32_t count (int channels) noexcept
{
    return firstAudioInput + 2 * (uint32_t)channels;
}

constexpr bool isParameter (uint32_t port) noexcept
{
    return port >= firstParameter && port < firstParameter + numParameterPorts;
}

constexpr const ParameterDefinition& parameterAt (uint32_t port) noexcept
{
    return *parameter_table::inOrder[port - firstParameter];
}
} // namespace lv2_ports

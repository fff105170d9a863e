#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The string IDs of the plug-in's parameters. Hosts derive their automation
    IDs from these strings and store them in every project, so they must never
    change.
*/
namespace ParameterIds
{
inline constexpr const char* amount = "amount";
inline constexpr const char* bitcrush = "bitcrush";
inline constexpr const char* output = "output";
inline constexpr const char* up = "up";
inline constexpr const char* down = "down";
inline constexpr const char* lowGain = "lowGain";
inline constexpr const char* midGain = "midGain";
inline constexpr const char* highGain = "highGain";
inline constexpr const char* lowCrossover = "lowCrossover";
inline constexpr const char* highCrossover = "highCrossover";
inline constexpr const char* mode = "mode";

/** Every ID, in parameter order (the order hosts list them in). */
inline constexpr std::array<const char*, 11> inOrder { amount,       bitcrush,      output,  up,
                                                       down,         lowGain,       midGain, highGain,
                                                       lowCrossover, highCrossover, mode };
} // namespace ParameterIds

/** The names of the compression characters, by choice index of "mode". */
inline const juce::StringArray modeNames { "SMOOTH", "PUNCH", "DESTROY" };

/** Builds the eleven parameters, in parameter order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

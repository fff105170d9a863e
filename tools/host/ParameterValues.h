#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>

/** The VST3 parameter ID that JUCE-built plug-ins derive from a string ID:
    h = 31 h + c over the characters, with bit 31 cleared. */
uint32_t vst3ParameterIdFor (const juce::String& stringId);

/** The identifier a host uses for a parameter: the VST3 ID or LV2 symbol of a
    hosted parameter, the string ID of one of our own. */
juce::String parameterIdOf (const juce::AudioProcessorParameter& parameter);

/** Finds a parameter by its host identifier, by the string ID it was derived
    from, or by its name. Returns nullptr when nothing matches. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

/** The number at the start of a parameter text, such as -24.00 in "-24.00 dB". */
std::optional<double> leadingNumber (const juce::String& text);

/** Converts a value in the parameter's own units ("250" Hz, "2" for the third
    choice, or the choice's name) to its normalised value. Throws HostError when
    the text is not a value of the parameter or lies outside its range. */
float normalisedValueFor (juce::AudioProcessorParameter& parameter, const juce::String& valueText);

/** Applies "id=value" assignments. Throws HostError on the first bad one,
    before any value has been changed. */
void applyParameterAssignments (juce::AudioProcessor& processor, const juce::StringArray& assignments);

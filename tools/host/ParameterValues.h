#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>
#include <vector>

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

/** A discrete parameter whose texts are names (a choice, a switch): its
    values in its own units are the indices of its steps. */
bool hasNamedSteps (const juce::AudioProcessorParameter& parameter);

/** Converts a value in the parameter's own units ("250" Hz, "2" for the third
    choice, or the choice's name) to its normalised value. Throws HostError when
    the text is not a value of the parameter or lies outside its range. */
float normalisedValueFor (juce::AudioProcessorParameter& parameter, const juce::String& valueText);

/** A value a user asked a parameter to take. */
struct ParameterSetting
{
    juce::AudioProcessorParameter* parameter;
    float normalised;
    juce::String assignment; // as the user wrote it
};

/** Applies "id=value" assignments and returns them. Throws HostError on the
    first bad one, before any value has been changed. */
std::vector<ParameterSetting> applyParameterAssignments (juce::AudioProcessor& processor,
                                                         const juce::StringArray& assignments);

/** True when the parameter reads the value, within half a step of a stepped
    parameter (whose values plug-ins may round to the step). */
bool holdsValue (const juce::AudioProcessorParameter& parameter, float normalised);

/** Throws HostError naming every setting the plug-in does not hold. */
void expectSettingsHeld (const std::vector<ParameterSetting>& settings);

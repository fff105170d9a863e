/*
 * Finds a parameter by its definition's id, and converts a default from the normalised 0 to 1
 * scale to real units.
 */
#include "ParameterLookup.h"

#include "processor/GruxProcessor.h"

juce::RangedAudioParameter& parameterFor (GruxProcessor& processor, const ParameterDefinition& definition)
{
    auto* parameter = processor.parameters.getParameter (definition.id);
    jassert (parameter != nullptr);
    return *parameter;
}

float defaultValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

#include "ParameterLookup.h"

#include "processor/GruxProcessor.h"

juce::RangedAudioParameter& parameterFor (GruxProcessor& processor, const ParameterSpec& spec)
{
    auto* parameter = processor.parameters.getParameter (spec.id);
    jassert (parameter != nullptr);
    return *parameter;
}

float defaultValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

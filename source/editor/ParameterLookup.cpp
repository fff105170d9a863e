#include "ParameterLookup.h"

#include "processor/GruxProcessor.h"

juce::RangedAudioParameter& parameterById (GruxProcessor& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

class GruxProcessor;

/** The processor's parameter object for a row of the parameter table. */
juce::RangedAudioParameter& parameterFor (GruxProcessor& processor, const ParameterDefinition& definition);

/** A parameter's default in its own units. */
float defaultValueOf (const juce::RangedAudioParameter& parameter);

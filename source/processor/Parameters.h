#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Builds the parameters of the table, in its order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

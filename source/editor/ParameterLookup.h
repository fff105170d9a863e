#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class GruxProcessor;

/** The processor's parameter with this ID (one of the eleven, which always exist). */
juce::RangedAudioParameter& parameterById (GruxProcessor& processor, const char* id);

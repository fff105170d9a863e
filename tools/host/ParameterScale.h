#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A parameter's values in its own units, as a host can learn them: from the
    texts the plug-in shows for normalised values, and from what the plug-in
    makes of texts it is given (its own conversion from its units to the
    normalised value a host stores and automates). Whatever the plug-in's
    answers do not establish is left out.

    A value v in [minimum, maximum] has the normalised value
    ((v - minimum) / (maximum - minimum)) ^ skew, after the plug-in has
    rounded v to the nearest multiple of `step` above the minimum. A named
    step (a choice, a switch) has its index as its value. */
struct ParameterScale
{
    std::optional<double> minimum, maximum; // at normalised 0 and 1
    std::optional<double> defaultValue;
    std::optional<double> skew;
    std::optional<double> step;
    juce::StringArray choices; // the names of named steps, by index
};

/** Asks the parameter, through its texts, for its scale. */
ParameterScale measureParameterScale (juce::AudioProcessorParameter& parameter);

/** The decimal number with the fewest significant digits in [low, high]: the
    value a measurement bounded by them most likely stands for. */
double simplestDecimalBetween (double low, double high);

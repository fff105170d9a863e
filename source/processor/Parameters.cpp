/*
 * Turns each definition of the table into a JUCE parameter, a choice or a float according to its
 * unit, and collects them in table order.
 */
#include "Parameters.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDefinition& definition)
{
    const juce::ParameterID id { definition.id, 1 };

    if (definition.isChoice())
    {
        // The table keeps the default as a float, but here it is an index: 1 selects PUNCH.
        const juce::StringArray choices (definition.choices, definition.numChoices);
        return std::make_unique<juce::AudioParameterChoice> (id, definition.name, choices,
                                                             (int)definition.defaultValue);
    }

    // A skew of 0.4 puts about 210 Hz, not 520, halfway along lowCrossover's travel.
    const juce::NormalisableRange<float> range (definition.minimum, definition.maximum, definition.step,
                                                definition.skew);
    return std::make_unique<juce::AudioParameterFloat> (
        id, definition.name, range, definition.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (namesOf (definition.unit).label));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* definition : parameter_table::inOrder)
        layout.add (makeParameter (*definition));

    return layout;
}

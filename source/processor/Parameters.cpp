#include "Parameters.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec)
{
    const juce::ParameterID id { spec.id, 1 };

    if (spec.isChoice())
    {
        const juce::StringArray choices (spec.choices, spec.numChoices);
        return std::make_unique<juce::AudioParameterChoice> (id, spec.name, choices, (int)spec.defaultValue);
    }

    const juce::NormalisableRange<float> range (spec.minimum, spec.maximum, spec.step, spec.skew);
    return std::make_unique<juce::AudioParameterFloat> (
        id, spec.name, range, spec.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (namesOf (spec.unit).label));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* spec : parameter_table::inOrder)
        layout.add (makeParameter (*spec));

    return layout;
}

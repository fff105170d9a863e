#include "Parameters.h"

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto addFloatParameter = [&layout] (const juce::String& id, const juce::String& name, float minimum,
                                              float maximum, float step, float defaultValue,
                                              const juce::String& unitLabel, float skew)
    {
        const juce::NormalisableRange<float> range (minimum, maximum, step, skew);
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (unitLabel)));
    };

    using namespace ParameterIds;
    addFloatParameter (amount, "Amount", 0.0f, 100.0f, 0.01f, 70.0f, "%", 1.0f);
    addFloatParameter (bitcrush, "Bitcrush", 0.0f, 100.0f, 0.01f, 0.0f, "%", 1.0f);
    addFloatParameter (output, "Output", -24.0f, 24.0f, 0.01f, 0.0f, "dB", 1.0f);
    addFloatParameter (up, "Upward compression", 0.0f, 200.0f, 0.01f, 100.0f, "%", 1.0f);
    addFloatParameter (down, "Downward compression", 0.0f, 200.0f, 0.01f, 100.0f, "%", 1.0f);
    addFloatParameter (lowGain, "Low band gain", -12.0f, 12.0f, 0.01f, 0.0f, "dB", 1.0f);
    addFloatParameter (midGain, "Mid band gain", -12.0f, 12.0f, 0.01f, 0.0f, "dB", 1.0f);
    addFloatParameter (highGain, "High band gain", -12.0f, 12.0f, 0.01f, 0.0f, "dB", 1.0f);
    // A skew below 1 gives the lower frequencies more of the knob's travel.
    addFloatParameter (lowCrossover, "Low crossover", 40.0f, 1000.0f, 0.1f, 120.0f, "Hz", 0.4f);
    addFloatParameter (highCrossover, "High crossover", 1500.0f, 12000.0f, 0.1f, 6200.0f, "Hz", 0.6f);

    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::mode, 1 },
                                                              "Mode", modeNames, 1));
    return layout;
}

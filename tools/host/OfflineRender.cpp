#include "OfflineRender.h"

#include "HostError.h"
#include "ParameterValues.h"

#include <cmath>
#include <vector>

void useChannelCount (juce::AudioProcessor& plugin, int numChannels)
{
    // A layout that already has the channel count stays, whatever its name
    // (plug-ins without channel roles offer "discrete" layouts only).
    if (plugin.getMainBusNumInputChannels() == numChannels &&
        plugin.getMainBusNumOutputChannels() == numChannels)
        return;

    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // Keep any further buses (side chains) as they are.
    const auto current = plugin.getBusesLayout();

    for (int i = 1; i < current.inputBuses.size(); ++i)
        layout.inputBuses.add (current.inputBuses[i]);

    for (int i = 1; i < current.outputBuses.size(); ++i)
        layout.outputBuses.add (current.outputBuses[i]);

    if (set.isDisabled() || !plugin.setBusesLayout (layout))
        throw HostError ("the plug-in does not accept " + juce::String (numChannels) + "-channel audio");
}

void prepareForRender (juce::AudioProcessor& plugin, double sampleRate, int blockSize)
{
    // A preparation may take back values the host has set. JUCE's LV2 hosting
    // writes a value to a control port only with the next processing call,
    // and its prepareToPlay makes a new instance from the ports' state, which
    // puts the ports' old values back into the parameters. So what the
    // parameters held before is set again after the first preparation.
    const auto& parameters = plugin.getParameters();
    std::vector<float> values;

    for (const auto* parameter : parameters)
        values.push_back (parameter->getValue());

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);

    for (int i = 0; i < parameters.size(); ++i)
        if (!holdsValue (*parameters[i], values[(size_t)i]))
            parameters[i]->setValueNotifyingHost (values[(size_t)i]);

    // Some formats deliver parameter values to the plug-in only with a
    // processing call. One silent sample delivers them, and preparing again
    // starts the plug-in on those values rather than ramping towards them.
    juce::AudioBuffer<float> silence (
        juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 1);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
    plugin.releaseResources();
    plugin.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> renderThrough (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                        double sampleRate, const RenderOptions& options)
{
    if (options.blockSize < 1)
        throw HostError ("the block size must be at least 1");

    prepareForRender (plugin, sampleRate, options.blockSize);

    const auto channels = input.getNumChannels();
    const auto skip = options.compensateLatency ? plugin.getLatencySamples() : 0;
    const auto tail =
        options.compensateLatency
            ? (int)std::ceil (juce::jlimit (0.0, 60.0, plugin.getTailLengthSeconds()) * sampleRate)
            : 0;
    const auto outputLength = input.getNumSamples() + tail;
    const auto processedLength = outputLength + skip;

    juce::AudioBuffer<float> output (channels, outputLength);
    output.clear();
    juce::AudioBuffer<float> block (
        juce::jmax (channels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
        options.blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < processedLength; start += options.blockSize)
    {
        const auto length = juce::jmin (options.blockSize, processedLength - start);
        block.setSize (block.getNumChannels(), length, false, false, true);

        // Zeroed by hand: clear() trusts a flag that a plug-in writing through
        // raw pointers never resets.
        for (int c = 0; c < block.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear (block.getWritePointer (c), length);

        for (int c = 0; c < channels; ++c)
            if (start < input.getNumSamples())
                block.copyFrom (c, 0, input, c, start, juce::jmin (length, input.getNumSamples() - start));

        midi.clear();
        plugin.processBlock (block, midi);

        // Copy what lies past the skipped latency into the output.
        const auto firstKept = juce::jmax (start, skip);

        for (int c = 0; c < channels; ++c)
            for (int i = firstKept; i < start + length; ++i)
                output.setSample (c, i - skip, block.getSample (c, i - start));
    }

    plugin.releaseResources();
    return output;
}

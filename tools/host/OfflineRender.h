#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct RenderOptions
{
    int blockSize = 512;

    /** Drop the first latency samples and append the tail, like a DAW's offline bounce. */
    bool compensateLatency = false;
};

/** Sets the plug-in's main buses to `numChannels` in and out. Throws HostError
    if the plug-in refuses that layout. */
void useChannelCount (juce::AudioProcessor& plugin, int numChannels);

/** Prepares the plug-in for an offline run at the given rate and block size,
    so that parameter values set before the call apply from the first sample.
    Blocks must then never be longer than `blockSize`. */
void prepareForRender (juce::AudioProcessor& plugin, double sampleRate, int blockSize);

/** Prepares the plug-in, processes the input through it block by block,
    releases it, and returns what came out. */
juce::AudioBuffer<float> renderThrough (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                        double sampleRate, const RenderOptions& options);

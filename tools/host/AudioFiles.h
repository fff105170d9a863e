#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

struct AudioFileData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a whole WAV, AIFF or FLAC file. Throws HostError when the file is
    missing, unreadable, not audio or without samples. */
AudioFileData readAudioFile (const juce::File& file);

/** Writes a 32-bit float WAV file. The file appears only once it is complete:
    on any failure nothing is left at the destination. Throws HostError. */
void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);

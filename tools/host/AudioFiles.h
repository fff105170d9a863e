#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

struct AudioFileData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a whole WAV, AIFF or FLAC file. Throws HostError when the file is
    missing, unreadable, not audio, damaged (a WAV or AIFF chunk that claims
    more than the file holds, more samples than could be in it) or without
    samples. */
AudioFileData readAudioFile (const juce::File& file);

/** The same for a file's bytes from any stream; `name` names it in errors. */
AudioFileData readAudio (std::unique_ptr<juce::InputStream> stream, const juce::String& name);

/** Writes a 32-bit float WAV file. The file appears only once it is complete:
    on any failure nothing is left at the destination. Throws HostError. */
void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);

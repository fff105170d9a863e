/*
 * Loads a whole audio file into memory as float samples, and writes such a buffer out as a WAV
 * file. Both functions check each stage in turn and throw a HostError at the first that fails, so
 * a caller never receives partial data. Writing goes through a temporary file that replaces the
 * destination as the last step.
 */
#include "AudioFiles.h"

#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

AudioFileData readAudioFile (const juce::File& file)
{
    if (!file.existsAsFile())
        throw HostError ("input file '" + file.getFullPathName() + "' does not exist");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        throw HostError ("cannot read '" + file.getFullPathName() + "': not a " +
                         formats.getWildcardForAllFormats() + " audio file, or damaged");

    // The buffer counts samples in int, so the 64-bit length must fit before the casts below; the
    // limit is about 13.5 hours at 44.1 kHz.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
        throw HostError ("cannot read '" + file.getFullPathName() + "': unsupported length or channel count");

    // Nothing to process: a bench would never get through it, a render would
    // write nothing.
    if (reader->lengthInSamples <= 0)
        throw HostError ("cannot use '" + file.getFullPathName() + "': it holds no audio");

    AudioFileData data;
    data.sampleRate = reader->sampleRate;
    data.samples.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);

    if (!reader->read (&data.samples, 0, (int)reader->lengthInSamples, 0, true, true))
        throw HostError ("cannot read '" + file.getFullPathName() + "': the audio data is damaged");

    return data;
}

void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    if (!file.getParentDirectory().isDirectory())
        throw HostError ("cannot write '" + file.getFullPathName() + "': its folder does not exist");

    // Its destructor deletes the temporary file, which cleans up after any throw below.
    const juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
            throw HostError ("cannot write '" + file.getFullPathName() + "'");

        juce::WavAudioFormat wav;
        // The stream stays with its unique_ptr until a writer exists, so a refused format still
        // frees it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, (unsigned int)samples.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            throw HostError ("cannot write a WAV file with " + juce::String (samples.getNumChannels()) +
                             " channels at " + juce::String (sampleRate) + " Hz");

        // Without this, both the writer and the unique_ptr would delete the stream.
        stream.release(); // now owned by the writer

        if (!writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
            throw HostError ("cannot write '" + file.getFullPathName() + "' (disk full?)");
    }

    // The scope above has ended, so the writer has completed the header and closed the file before
    // it is moved. A file already at the destination stays untouched until here.
    if (!temporary.overwriteTargetFileWithTemporary())
        throw HostError ("cannot move the finished output into '" + file.getFullPathName() + "'");
}

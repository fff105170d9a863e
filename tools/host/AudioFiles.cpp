#include "AudioFiles.h"

#include "AudioFileChunks.h"
#include "HostError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// A FLAC frame holds at most this many samples per channel in no fewer
// than this many bytes (header, one constant subframe, checksum).
constexpr juce::int64 flacLargestFrame = 65535, flacSmallestFrameBytes = 10;

constexpr unsigned int largestChannelCount = 256;

bool isReadableSampleSize (unsigned int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

/** Whether the samples a reader claims could be in the file at all: a WAV or
    AIFF file's in its audio chunks (an AIFF reader takes the count its
    format chunk states), a FLAC file's in no more frames than its bytes
    could make. A damaged claim would otherwise become silence to render, or
    an allocation of gigabytes. Only for sample sizes that grux-host reads. */
bool claimFits (const juce::AudioFormatReader& reader,
                const std::optional<audio_file_chunks::Selection>& chunks, juce::int64 fileSize)
{
    if (chunks.has_value())
        return reader.lengthInSamples <=
               chunks->audioBytes / (juce::int64) (reader.numChannels * reader.bitsPerSample / 8);

    return reader.lengthInSamples <= flacLargestFrame * (fileSize / flacSmallestFrameBytes + 1);
}
} // namespace

AudioFileData readAudioFile (const juce::File& file)
{
    if (!file.existsAsFile())
        throw HostError ("input file '" + file.getFullPathName() + "' does not exist");

    auto stream = file.createInputStream();

    if (stream == nullptr)
        throw HostError ("cannot open '" + file.getFullPathName() + "'");

    return readAudio (std::move (stream), file.getFullPathName());
}

AudioFileData readAudio (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    const auto cannotRead = [&name] (const juce::String& why)
    { return HostError ("cannot read '" + name + "': " + why); };

    const auto fileSize = stream->getTotalLength();
    const auto chunks = audio_file_chunks::walk (*stream);

    if (!chunks.problem.empty())
        throw cannotRead ("it is damaged: " + chunks.problem);

    if (chunks.selection.has_value())
        stream = audio_file_chunks::selectedStream (std::move (stream), *chunks.selection);
    else
        stream->setPosition (0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        throw cannotRead ("not a " + formats.getWildcardForAllFormats() + " audio file, or damaged");

    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
        throw cannotRead ("unsupported length or channel count");

    // JUCE's WAV and AIFF readers never finish a read when a frame is larger
    // than the buffer they read through (so did grux-host, found by fuzzing),
    // and they copy no other sample sizes than these.
    if (reader->numChannels > largestChannelCount)
        throw cannotRead ("it has " + juce::String (reader->numChannels) + " channels, more than the " +
                          juce::String (largestChannelCount) + " grux-host reads");

    if (chunks.selection.has_value() && !isReadableSampleSize (reader->bitsPerSample))
        throw cannotRead ("it has samples of " + juce::String (reader->bitsPerSample) +
                          " bits, and grux-host reads those of 8, 16, 24 or 32");

    // Nothing to process: a bench would never get through it, a render would
    // write nothing.
    if (reader->lengthInSamples <= 0)
        throw HostError ("cannot use '" + name + "': it holds no audio");

    if (!claimFits (*reader, chunks.selection, fileSize))
        throw cannotRead ("it is damaged: it claims " + juce::String (reader->lengthInSamples) +
                          " samples per channel, more than the file holds");

    AudioFileData data;
    data.sampleRate = reader->sampleRate;

    try
    {
        data.samples.setSize ((int)reader->numChannels, (int)reader->lengthInSamples);
    }
    catch (const std::bad_alloc&)
    {
        throw cannotRead ("its " + juce::String (reader->lengthInSamples) +
                          " samples per channel do not fit in memory");
    }

    if (!reader->read (&data.samples, 0, (int)reader->lengthInSamples, 0, true, true))
        throw cannotRead ("the audio data is damaged");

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

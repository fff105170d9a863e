// grux-host's reading of audio files (WAV and RF64, AIFF and AIFF-C, FLAC):
// every chunk must lie inside the file, nothing but the format and the audio
// reaches JUCE's readers, and a damaged file is refused saying what is wrong.

#include "AudioFiles.h"
#include "HostError.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// With two channels of 16-bit samples this makes 64 bytes of audio, the size pcm16 gives and the
// ds64 chunks state as frames * 4.
constexpr int frames = 16;

// Channel 0 climbs 100, 200 up to 1600 and channel 1 mirrors it below zero, so swapped channels, a
// shifted start or a wrong byte order all change the values that a test compares.
int16_t sampleAt (int channel, int frame)
{
    return (int16_t)((channel == 0 ? 1 : -1) * 100 * (frame + 1));
}

// Appends the low size bytes of value, one shift per byte: 0x1234 in two bytes shifts by 8 then 0
// when big-endian (12 34), and by 0 then 8 otherwise (34 12). The size must not exceed 8, the
// width of value.
void put (Bytes& out, uint64_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        out.push_back ((uint8_t)(value >> (8 * (bigEndian ? size - 1 - i : i))));
}

Bytes text (const std::string& characters)
{
    return { characters.begin(), characters.end() };
}

struct Chunk
{
    std::string id;
    Bytes payload;
    // Replaces only the size written in the chunk's header; the payload still goes out whole,
    // which is how a test makes a chunk that lies about its length.
    std::optional<uint32_t> claimedSize = {};
};

/** A RIFF or IFF file: the outer chunk's ID and kind, then each chunk with
    its size (or a claimed one) and a pad byte after an odd size. */
Bytes chunkFile (const std::string& outer, const std::string& kind, const std::vector<Chunk>& chunks,
                 bool bigEndian, std::optional<uint32_t> claimedOuterSize = {})
{
    // The kind counts towards the outer chunk's size, so it belongs to the body.
    Bytes body = text (kind);

    for (const auto& chunk : chunks)
    {
        body.insert (body.end(), chunk.id.begin(), chunk.id.end());
        put (body, chunk.claimedSize.value_or ((uint32_t)chunk.payload.size()), 4, bigEndian);
        body.insert (body.end(), chunk.payload.begin(), chunk.payload.end());

        // The pad follows the payload's real length and is not counted in the chunk's size: five
        // bytes of junk are stated as 5 and take up six.
        if (chunk.payload.size() % 2 != 0)
            body.push_back (0);
    }

    Bytes file = text (outer);
    // The outer size leaves out its own ID and size field. A plain WAV has a body of 4 + (8 + 16)
    // + (8 + 64) = 100 bytes in a file of 108.
    put (file, claimedOuterSize.value_or ((uint32_t)body.size()), 4, bigEndian);
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

Bytes pcm16 (bool bigEndian)
{
    Bytes samples;

    // Frame by frame with the channels interleaved, the order in which both WAV and AIFF hold PCM.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            put (samples, (uint16_t)sampleAt (c, i), 2, bigEndian);

    return samples;
}

// The defaults agree with pcm16: 2 channels of 2 bytes at 48000 frames make 48000 * 4 bytes a
// second. The rate and the block size of 4 stay fixed whatever is passed.
Chunk wavFormat (uint16_t bits = 16, uint16_t channels = 2, uint32_t bytesPerSecond = 48000 * 4)
{
    Bytes payload;
    put (payload, 1, 2, false); // PCM
    put (payload, channels, 2, false);
    put (payload, 48000, 4, false);
    put (payload, bytesPerSecond, 4, false);
    put (payload, 4, 2, false);
    put (payload, bits, 2, false);
    return { "fmt ", payload };
}

/** WAVE_FORMAT_EXTENSIBLE: 16-bit stereo PCM with the given speaker mask. */
Chunk extensibleWavFormat (uint32_t channelMask)
{
    auto format = wavFormat();
    // The plain format's tag of 1 becomes 0xFFFE, low byte first. The extension's stated 22 bytes
    // are the 2 of valid bits, the 4 of the mask and the 16 appended last.
    format.payload[0] = 0xfe, format.payload[1] = 0xff;
    put (format.payload, 22, 2, false); // the extension's size
    put (format.payload, 16, 2, false); // valid bits
    put (format.payload, channelMask, 4, false);
    for (const auto byte : { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 }) // PCM
        format.payload.push_back ((uint8_t)byte);
    return format;
}

Chunk wavData (std::optional<uint32_t> claimedSize = {})
{
    return { "data", pcm16 (false), claimedSize };
}

Chunk aiffCommon (uint32_t claimedFrames = frames)
{
    Bytes payload;
    put (payload, 2, 2, true);
    put (payload, claimedFrames, 4, true);
    put (payload, 16, 2, true);
    for (const auto byte : { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 }) // 48000 as an 80-bit float
        payload.push_back ((uint8_t)byte);
    return { "COMM", payload };
}

// The payload starts with the offset and a block size, 4 bytes each, and the offset counts from
// after them. It is only stated here, the samples do not move, so any value but 0 misstates where
// they start.
Chunk aiffSound (uint32_t offset = 0, std::optional<uint32_t> claimedSize = {})
{
    Bytes payload;
    put (payload, offset, 4, true);
    put (payload, 0, 4, true);
    const auto samples = pcm16 (true);
    payload.insert (payload.end(), samples.begin(), samples.end());
    return { "SSND", payload, claimedSize };
}

/** RF64's first chunk: the RIFF's size, the data's size, the frames, no table. */
Chunk ds64 (uint64_t dataSize, size_t payloadSize = 28)
{
    Bytes payload;
    // A placeholder: rf64 writes the real size here once it knows the whole file's length.
    put (payload, 0, 8, false);
    put (payload, dataSize, 8, false);
    put (payload, frames, 8, false);
    put (payload, 0, 4, false);
    // The four fields take 8 + 8 + 8 + 4 = 28 bytes. A payloadSize of 12 cuts the chunk off in the
    // middle of the data's size.
    payload.resize (payloadSize);
    return { "ds64", payload };
}

Bytes wav (std::vector<Chunk> chunks)
{
    return chunkFile ("RIFF", "WAVE", chunks, false);
}

/** An RF64 file: its sizes in its first chunk, the ds64 given, which must
    be first; the RIFF's own size is filled in there. */
Bytes rf64 (std::vector<Chunk> chunks)
{
    auto file = chunkFile ("RF64", "WAVE", chunks, false, 0xffffffff);
    // The outer ID, size and kind take 12 bytes, and the ds64 chunk's own ID and size 8 more, so
    // its payload starts at byte 20.
    constexpr size_t riffSizeAt = 12 + 8;

    for (size_t i = 0; i < 8; ++i)
        file[riffSizeAt + i] = (uint8_t)((file.size() - 8) >> (8 * i));

    return file;
}

Bytes aiff (std::vector<Chunk> chunks, const char* kind = "AIFF")
{
    return chunkFile ("FORM", kind, chunks, true);
}

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Our stereo test signal as a FLAC file, its stated length replaced. */
Bytes flacClaiming (uint64_t totalSamples)
{
    juce::AudioBuffer<float> buffer (2, frames);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, sampleAt (c, i) / 32768.0f);

    juce::MemoryBlock block;
    {
        // The writer owns the output stream. Both must be gone before the block is read, since
        // destroying them finishes the FLAC stream and trims the block to what was written.
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::MemoryOutputStream (block, false), 48000, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    const auto* data = static_cast<const uint8_t*> (block.getData());
    Bytes file (data, data + block.getSize());

    // STREAMINFO follows "fLaC" and its block header; its 36-bit count of
    // samples per channel starts in the low half of its fourteenth byte.
    constexpr size_t countAt = 4 + 4 + 13;
    // The byte's high half belongs to the field before the count and is kept. For 0x7fffffff the
    // low half becomes 0 and the four bytes after it 7f ff ff ff.
    file[countAt] = (uint8_t)((file[countAt] & 0xf0) | ((totalSamples >> 32) & 0x0f));
    for (size_t i = 0; i < 4; ++i)
        file[countAt + 1 + i] = (uint8_t)(totalSamples >> (8 * (3 - i)));

    return file;
}

AudioFileData read (const Bytes& file)
{
    // The stream keeps its own copy of the bytes. The name given here is the one that the refusal
    // messages must quote.
    return readAudio (std::make_unique<juce::MemoryInputStream> (file.data(), file.size(), true),
                      "test file");
}

Bytes fileFromTestData (const char* name)
{
    juce::MemoryBlock block;
    juce::File (GRUX_TEST_DATA).getChildFile (name).loadFileAsData (block);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}
} // namespace

TEST (AudioFiles, WavAndAiffFilesReadTheirSamplesWhateverElseTheyHold)
{
    // Six bytes, the length that the INAM entry below states for its text; the two must change
    // together.
    const Bytes notUtf8 { 0xff, 0xfe, 0xc3, 0x28, 0xe2, 0x82 };

    struct Case
    {
        const char* what;
        Bytes file;
    };

    // Every file holds the same audio, so one set of expectations serves them all. In the RF64
    // case the data chunk claims 0xffffffff and the true 64 comes from ds64. The mask 0x4 has a
    // single bit set for two channels. The last case states an offset of 4 and puts four filler
    // bytes before its samples.
    const Case cases[] = {
        { "a plain WAV", wav ({ wavFormat(), wavData() }) },
        // JUCE's readers would read these chunks' text with its strings.
        { "metadata whose text is not UTF-8",
          wav ({ { "LIST", text ("INFOINAM") + Bytes { 6, 0, 0, 0 } + notUtf8 },
                 wavFormat(),
                 wavData(),
                 { "iXML", notUtf8 },
                 { "axml", notUtf8 },
                 { "bext", Bytes (700, 0xff) } }) },
        { "an odd-sized chunk and its pad byte", wav ({ { "junk", Bytes (5, 1) }, wavFormat(), wavData() }) },
        { "a tag after the RIFF",
          wav ({ wavFormat(), wavData() }) + text ("TAG and more that is not a chunk") },
        { "an RF64 file", rf64 ({ ds64 (frames * 4), wavFormat(), wavData (0xffffffff) }) },
        { "a WAV file whose channel mask names fewer channels than it has",
          wav ({ extensibleWavFormat (0x4), wavData() }) },
        { "an AIFF file", aiff ({ aiffCommon(), { "COMT", notUtf8 }, aiffSound() }) },
        { "an AIFF file whose sound data starts at an offset",
          aiff ({ aiffCommon(), { "SSND", Bytes { 0, 0, 0, 4, 0, 0, 0, 0, 9, 9, 9, 9 } + pcm16 (true) } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioFileData audio;
        ASSERT_NO_THROW (audio = read (c.file));
        // The shape is asserted first, as the loops below would otherwise read outside the buffer.
        ASSERT_EQ (audio.samples.getNumChannels(), 2);
        ASSERT_EQ (audio.samples.getNumSamples(), frames);
        EXPECT_EQ (audio.sampleRate, 48000.0);

        // A 16-bit value divided by 32768 is exact in a float, so no tolerance is needed.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ (audio.samples.getSample (ch, i), sampleAt (ch, i) / 32768.0f) << ch << ", " << i;
    }
}

TEST (AudioFiles, DamagedFilesAreRefusedSayingWhatIsWrong)
{
    struct Case
    {
        const char* what;
        Bytes file;
        std::string message;
    };

    // The expected numbers are the claims made in the files: 0xfffffff0 is 4294967280, 1ull << 40
    // is 1099511627776 and 1 << 20 is 1048576. The file of 2000 channels does hold the audio it
    // states, four frames of 2000 * 4 = 8000 bytes, which leaves the channel count as the reason
    // to refuse it.
    const Case cases[] = {
        { "found by fuzzing: a data chunk claiming 32 MiB in a file of 108 bytes",
          fileFromTestData ("damaged-audio/claims-64mb.wav"),
          "its 'data' chunk claims 33554432 bytes, and the file holds 64 after that chunk's header" },
        { "a data chunk claiming 4 GiB", wav ({ wavFormat(), wavData (0xfffffff0) }),
          "its 'data' chunk claims 4294967280 bytes" },
        { "a metadata chunk claiming more than the file holds",
          wav ({ { "LIST", text ("INFO"), 1 << 30 }, wavFormat(), wavData() }),
          "its 'LIST' chunk claims 1073741824" },
        { "an RF64 file claiming a terabyte", rf64 ({ ds64 (1ull << 40), wavFormat(), wavData (0xffffffff) }),
          "its 'data' chunk claims 1099511627776 bytes" },
        { "an RF64 file whose ds64 chunk is too short", rf64 ({ ds64 (64, 12), wavFormat(), wavData() }),
          "its 'ds64' chunk is too short" },
        { "an AIFF sound chunk claiming more than the file holds",
          aiff ({ aiffCommon(), aiffSound (0, 1 << 20) }), "its 'SSND' chunk claims 1048576 bytes" },
        { "an AIFF sound chunk whose samples start outside it",
          aiff ({ aiffCommon(), aiffSound (4096) }, "AIFC"), "its 'SSND' chunk's samples start outside it" },
        { "found by fuzzing: an AIFF file claiming frames its sound chunk does not hold",
          fileFromTestData ("damaged-audio/aiff-claiming-frames-it-does-not-hold.aiff"),
          "samples per channel, more than the file holds" },
        { "an AIFF file whose format chunk, after the sound, claims a billion frames",
          aiff ({ aiffSound(), aiffCommon (1000000000) }),
          "it claims 1000000000 samples per channel, more than the file holds" },
        { "a format of 65-bit samples", wav ({ wavFormat (65, 200, 48000), wavData() }),
          "grux-host reads those of 8, 16, 24 or 32" },
        { "a FLAC file claiming 2^31 - 1 samples", flacClaiming (0x7fffffff),
          "it claims 2147483647 samples per channel, more than the file holds" },
        // JUCE's readers never finished reading a frame larger than their buffer.
        { "found by fuzzing: an AIFF-C file of samples of 39184 bits",
          fileFromTestData ("damaged-audio/frames-of-39184-bit-samples.aifc"),
          "bits, and grux-host reads those of 8, 16, 24 or 32" },
        { "found by fuzzing: an AIFF-C file of samples of 0 bits (JUCE's reader divided by zero)",
          fileFromTestData ("damaged-audio/aifc-0-bit-samples.aifc"), "it has samples of 0 bits" },
        { "a WAV file of 2000 channels",
          wav ({ wavFormat (32, 2000, 48000 * 8000), { "data", Bytes (8000 * 4, 0) } }),
          "it has 2000 channels, more than the 256 grux-host reads" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Only a HostError counts as a refusal; an exception of another type leaves the loop and
        // fails the test.
        try
        {
            read (c.file);
            ADD_FAILURE() << "read without complaint";
        }
        catch (const HostError& e)
        {
            const std::string message = e.what();
            // The opening words are common to all refusals and name the file; the case's own
            // message is a fragment of what follows.
            EXPECT_NE (message.find ("cannot read 'test file': it "), std::string::npos) << message;
            EXPECT_NE (message.find (c.message), std::string::npos) << message;
        }
    }
}

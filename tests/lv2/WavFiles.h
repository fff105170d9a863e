/*
 * Writes and reads multichannel float audio as WAV bytes held in host order, so both directions
 * need a little-endian machine. The writer emits one fixed 44-byte header and then interleaved
 * frames; the reader loads the whole file, walks its chunks and splits the samples back into
 * channels. Both report failure by throwing.
 */
#pragma once

// Just enough of the WAV format for the LV2 tests, which keep clear of JUCE:
// 32-bit float files in, and 32-bit float files (plain or extensible) out.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using Audio = std::vector<std::vector<float>>; // by channel

inline void writeFloatWav (const std::string& path, const Audio& audio, uint32_t sampleRate)
{
    const auto channels = (uint16_t)audio.size();
    // Channel 0 sets the length, so no other channel may be shorter. No channels at all gives 0
    // frames.
    const auto frames = audio.empty() ? 0u : (uint32_t)audio[0].size();
    const uint32_t dataBytes = frames * channels * 4;
    std::ofstream out (path, std::ios::binary);

    // The argument's type decides how many bytes go out, hence the casts at the calls.
    const auto put = [&out] (auto value)
    { out.write (reinterpret_cast<const char*> (&value), sizeof (value)); };
    out.write ("RIFF", 4);
    // Counts what follows this field: 2 channels of 100 frames make 800 data bytes, so 836 here
    // and 844 in the file.
    put ((uint32_t)(36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    put ((uint32_t)16);
    put ((uint16_t)3); // IEEE float
    put (channels);
    put (sampleRate);
    put ((uint32_t)(sampleRate * channels * 4));
    put ((uint16_t)(channels * 4));
    put ((uint16_t)32);
    out.write ("data", 4);
    put (dataBytes);

    for (uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : audio)
            put (channel[i]);

    if (!out)
        throw std::runtime_error ("cannot write " + path);
}

inline Audio readFloatWav (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto read32 = [&bytes] (size_t at)
    {
        uint32_t v;
        std::memcpy (&v, bytes.data() + at, 4);
        return v;
    };

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error (path + " is not a WAV file");

    uint16_t channels = 0, bits = 0;

    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = read32 (at + 4);

        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0)
        {
            std::memcpy (&channels, bytes.data() + at + 10, 2);
            std::memcpy (&bits, bytes.data() + at + 22, 2);
        }
        else if (std::memcmp (bytes.data() + at, "data", 4) == 0)
        {
            // Samples ahead of the format chunk end here too, since both fields are still 0.
            if (bits != 32 || channels == 0)
                throw std::runtime_error (path + " does not hold 32-bit samples");

            const auto frames = size / (4u * channels);
            Audio audio (channels, std::vector<float> (frames));

            for (uint32_t i = 0; i < frames; ++i)
                for (uint16_t c = 0; c < channels; ++c)
                    std::memcpy (&audio[c][i], bytes.data() + at + 8 + (i * channels + c) * 4, 4);

            return audio;
        }

        // Chunks start on even offsets: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }

    throw std::runtime_error (path + " holds no samples");
}

/*
 * Walks the chunks of a WAV or AIFF file, checks that each lies inside the file, and then presents
 * a chosen few as a shorter file. The walk notes byte ranges and copies only the 12-byte outer
 * header, so the audio is first read when the resulting stream is. The ranges are offsets into the
 * walked file, so the stream must be built over that same content. Both stages seek the stream
 * they are given and leave its position wherever they stopped.
 */
#include "AudioFileChunks.h"

#include <algorithm>
#include <cstring>

namespace audio_file_chunks
{
namespace
{
    constexpr juce::int64 headerSize = 12, chunkHeaderSize = 8;

    struct Format
    {
        bool bigEndian = false, rf64 = false;
        std::vector<std::string> formatChunks; // what says how the audio is stored
        std::string audioChunk;
    };

    // Gives byte i the weight 8 * i bits, counting from the far end for big-endian: 00 00 01 02
    // reads as 258 that way. The result has room for a size of at most 8.
    uint64_t readInteger (const uint8_t* bytes, int size, bool bigEndian)
    {
        uint64_t value = 0;

        for (int i = 0; i < size; ++i)
            value |= (uint64_t)bytes[bigEndian ? size - 1 - i : i] << (8 * i);

        return value;
    }

    void writeInteger32 (uint8_t* bytes, uint32_t value, bool bigEndian)
    {
        for (int i = 0; i < 4; ++i)
            bytes[bigEndian ? 3 - i : i] = (uint8_t)(value >> (8 * i));
    }

    // A short read counts as failure, so callers never use a half-filled buffer.
    bool readAt (juce::InputStream& file, juce::int64 at, void* destination, int size)
    {
        return file.setPosition (at) && file.read (destination, size) == size;
    }

    // Unprintable bytes become '?', which keeps the id fit for error messages and cannot make it
    // match a known id, as none contains '?'.
    std::string idOf (const uint8_t* bytes)
    {
        std::string id;

        for (int i = 0; i < 4; ++i)
            id += bytes[i] >= ' ' && bytes[i] <= '~' ? (char)bytes[i] : '?';

        return id;
    }

    std::optional<Format> formatOf (const uint8_t* header)
    {
        const auto outer = idOf (header), kind = idOf (header + 8);

        if ((outer == "RIFF" || outer == "RF64") && kind == "WAVE")
            return Format { false, outer == "RF64", { "fmt ", "ds64" }, "data" };

        if (outer == "FORM" && (kind == "AIFF" || kind == "AIFC"))
            return Format { true, false, { "COMM" }, "SSND" };

        return std::nullopt;
    }

    /** AIFF's sound data starts at an offset its chunk states. */
    bool aiffSamplesStartInside (juce::InputStream& file, juce::int64 payload, juce::int64 size)
    {
        uint8_t offset[4];
        // The size test must come first: below 8 the unsigned subtraction would wrap round and let
        // any offset pass. A chunk of 108 bytes allows offsets 0 to 100.
        return size >= 8 && readAt (file, payload, offset, 4) &&
               readInteger (offset, 4, true) <= (uint64_t)size - 8;
    }

    Walk damaged (std::string problem)
    {
        return { std::nullopt, std::move (problem) };
    }

    /** Presents the header, then each range of the file, as one stream. */
    class SelectionStream final : public juce::InputStream
    {
    public:
        SelectionStream (std::unique_ptr<juce::InputStream> source, Selection chosen)
            : file (std::move (source))
            , selection (std::move (chosen))
        {
            total = (juce::int64)selection.header.getSize();

            for (const auto& range : selection.ranges)
                total += range.getLength();
        }

        juce::int64 getTotalLength() override { return total; }
        bool isExhausted() override { return position >= total; }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            // Seeking only records a clamped position; the file itself is moved when a piece is
            // read.
            position = juce::jlimit<juce::int64> (0, total, newPosition);
            return true;
        }

        int read (void* destination, int bytes) override
        {
            auto* out = static_cast<char*> (destination);
            int done = 0;

            while (done < bytes && position < total)
            {
                const auto piece = readPiece (out + done, bytes - done);

                // A failed or empty read ends the loop with a short count; without this it would
                // spin for ever.
                if (piece <= 0)
                    break;

                done += piece;
                position += piece;
            }

            return done;
        }

    private:
        int readPiece (char* out, int wanted)
        {
            const auto headerBytes = (juce::int64)selection.header.getSize();

            if (position < headerBytes)
            {
                const auto count = (int)std::min<juce::int64> (wanted, headerBytes - position);
                std::memcpy (out, selection.header.begin() + position, (size_t)count);
                return count;
            }

            // With a 12-byte header and ranges of 24 and 1000 bytes, position 40 gives offset 28,
            // which passes the first range and reads from byte 4 of the second.
            auto offset = position - headerBytes;

            for (const auto& range : selection.ranges)
            {
                if (offset < range.getLength())
                {
                    const auto count = (int)std::min<juce::int64> (wanted, range.getLength() - offset);
                    return file->setPosition (range.getStart() + offset) ? file->read (out, count) : 0;
                }

                offset -= range.getLength();
            }

            return 0;
        }

        std::unique_ptr<juce::InputStream> file;
        Selection selection;
        juce::int64 total = 0, position = 0;
    };
} // namespace

// Has three outcomes: a selection, a problem, or neither when the file is of another format or
// shorter than the outer header.
Walk walk (juce::InputStream& file)
{
    const auto fileSize = file.getTotalLength();
    uint8_t header[headerSize] {};

    if (fileSize < headerSize || !readAt (file, 0, header, (int)headerSize))
        return {};

    const auto format = formatOf (header);

    if (!format.has_value())
        return {};

    // What follows the outer chunk (a tag some programs append) is no part
    // of it; a file cut short is walked to its end.
    auto end = fileSize;

    // The stated size counts from byte 8, so 492 in a 1000-byte file ends the walk at 500.
    if (!format->rf64)
        end = std::min (end, chunkHeaderSize + (juce::int64)readInteger (header + 4, 4, format->bigEndian));

    Selection selection;
    juce::int64 rf64DataSize = 0;

    for (auto at = headerSize; at + chunkHeaderSize <= end;)
    {
        uint8_t chunkHeader[chunkHeaderSize];

        if (!readAt (file, at, chunkHeader, (int)chunkHeaderSize))
            return damaged ("it cannot be read");

        const auto id = idOf (chunkHeader);
        auto size = (juce::int64)readInteger (chunkHeader + 4, 4, format->bigEndian);
        const auto payload = at + chunkHeaderSize;

        // RF64 keeps the real sizes, 64 bits each, in its first chunk.
        if (format->rf64 && id == "ds64")
        {
            uint8_t sizes[16];

            if (size < 28 || !readAt (file, payload, sizes, 16))
                return damaged ("its 'ds64' chunk is too short");

            // The cap keeps the value positive once signed; a size that large then fails the check
            // against the file below.
            rf64DataSize = (juce::int64)std::min<uint64_t> (readInteger (sizes + 8, 8, false), INT64_MAX / 2);
        }

        // Without an earlier 'ds64' chunk, or with a zero size in it, the chunk's own 32-bit size
        // stands.
        if (format->rf64 && id == format->audioChunk && rf64DataSize > 0)
            size = rf64DataSize;

        // Subtracting avoids overflow, and the loop condition keeps the payload's start within the
        // file.
        if (size > fileSize - payload)
            return damaged ("its '" + id + "' chunk claims " + std::to_string (size) +
                            " bytes, and the file holds " + std::to_string (fileSize - payload) +
                            " after that chunk's header");

        if (format->bigEndian && id == format->audioChunk && !aiffSamplesStartInside (file, payload, size))
            return damaged ("its '" + id + "' chunk's samples start outside it");

        // Chunks are padded to an even length, so 5 bytes take up 6; the last one may lack its pad
        // byte.
        const auto next = std::min (payload + size + (size & 1), fileSize);
        const auto& kept = format->formatChunks;

        if (id == format->audioChunk)
            selection.audioBytes += size;

        // The range starts at the chunk's header, so readers find whole chunks in their original
        // order.
        if (id == format->audioChunk || std::find (kept.begin(), kept.end(), id) != kept.end())
            selection.ranges.push_back ({ at, next });

        at = next;
    }

    juce::int64 selected = headerSize;

    for (const auto& range : selection.ranges)
        selected += range.getLength();

    // Ranges of 24 and 1008 bytes make 1044 with the header, and 1036 is written.
    if (!format->rf64)
        writeInteger32 (header + 4, (uint32_t)std::min<juce::int64> (selected - chunkHeaderSize, UINT32_MAX),
                        format->bigEndian);

    selection.header.append (header, headerSize);
    return { std::move (selection), {} };
}

std::unique_ptr<juce::InputStream> selectedStream (std::unique_ptr<juce::InputStream> file,
                                                   Selection selection)
{
    return std::make_unique<SelectionStream> (std::move (file), std::move (selection));
}
} // namespace audio_file_chunks

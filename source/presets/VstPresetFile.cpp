/*
 * Converts between a preset's contents in memory and the bytes of a VST3 preset file. Writing puts
 * down a fixed header, then the chunk data, then a list locating each chunk, and last goes back to
 * store the list's position in the header. Reading runs the other way, from header to list to
 * chunks, and checks each offset and size against the file's length before using it. The first
 * problem found ends the reading with a short clause for the caller's message.
 */
#include "VstPresetFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vst_preset_file
{
namespace
{
    constexpr char header[] = "VST3";
    constexpr char componentChunk[] = "Comp";
    constexpr char controllerChunk[] = "Cont";
    constexpr char listChunk[] = "List";
    constexpr int32_t formatVersion = 1;
    constexpr size_t classIdSize = 32;
    // The fields before it add up to 4 + 4 + 32 = 40, so the header ends at 48, the lowest offset
    // a chunk or the list can have.
    constexpr size_t listOffsetAt = 4 + 4 + classIdSize;
    constexpr size_t headerSize = listOffsetAt + 8;
    constexpr size_t entrySize = 4 + 8 + 8;
    constexpr uint32_t maxEntries = 128; // as many as hosts read

    template <typename Integer>
    void append (Bytes& out, Integer value)
    {
        // Shifting instead of copying memory gives the lowest byte first on any machine: the int32
        // 1 becomes 1, 0, 0, 0.
        for (size_t i = 0; i < sizeof (Integer); ++i)
            out.push_back ((uint8_t)((uint64_t)value >> (8 * i)));
    }

    void appendText (Bytes& out, const char* text, size_t size)
    {
        out.insert (out.end(), text, text + size);
    }

    // Does no bounds check of its own, so the caller must first know that the whole integer lies
    // in the file.
    template <typename Integer>
    Integer readAt (const Bytes& file, size_t at)
    {
        uint64_t value = 0;

        for (size_t i = 0; i < sizeof (Integer); ++i)
            value |= (uint64_t)file[at + i] << (8 * i);

        return (Integer)value;
    }

    bool idAt (const Bytes& file, size_t at, const char* id)
    {
        return std::memcmp (file.data() + at, id, 4) == 0;
    }

    std::string printableId (const Bytes& file, size_t at)
    {
        std::string id;

        // A damaged ID can hold any bytes, so those outside printable ASCII become '?' to keep the
        // message readable.
        for (size_t i = 0; i < 4; ++i)
            id += (file[at + i] >= ' ' && file[at + i] <= '~') ? (char)file[at + i] : '?';

        return id;
    }

    /** Whether [offset, offset + size) lies in the file after the header,
        without overflowing. */
    bool liesInside (uint64_t offset, uint64_t size, size_t fileSize)
    {
        // The order matters: once offset <= fileSize holds, the subtraction cannot wrap. In a
        // 100-byte file, offset 90 with size 10 passes and size 11 does not.
        return offset >= headerSize && offset <= fileSize && size <= fileSize - offset;
    }

    ReadResult refuse (std::string problem)
    {
        return { std::nullopt, std::move (problem) };
    }
} // namespace

bool isClassId (const std::string& text)
{
    return text.size() == classIdSize &&
           std::all_of (text.begin(), text.end(), [] (char c) { return std::isxdigit ((unsigned char)c); });
}

Bytes write (const Contents& contents)
{
    Bytes out;
    appendText (out, header, 4);
    append (out, formatVersion);
    // Copies 32 characters without looking at the string's length, so classId must hold at least
    // that many.
    appendText (out, contents.classId.data(), classIdSize);
    append (out, (int64_t)0); // the list's offset, filled in below

    struct Entry
    {
        const char* id;
        uint64_t offset, size;
    };

    std::vector<Entry> entries;
    const auto addChunk = [&] (const char* id, const Bytes& data)
    {
        // The offset is taken before the data is appended, so it marks the chunk's first byte.
        entries.push_back ({ id, (uint64_t)out.size(), (uint64_t)data.size() });
        out.insert (out.end(), data.begin(), data.end());
    };

    addChunk (componentChunk, contents.componentState);

    // A present but empty state still gets a list entry, of size 0; only an absent one is left
    // out.
    if (contents.controllerState.has_value())
        addChunk (controllerChunk, *contents.controllerState);

    const auto listOffset = (uint64_t)out.size();

    for (size_t i = 0; i < 8; ++i)
        out[listOffsetAt + i] = (uint8_t)(listOffset >> (8 * i));

    appendText (out, listChunk, 4);
    append (out, (int32_t)entries.size());

    for (const auto& entry : entries)
    {
        appendText (out, entry.id, 4);
        append (out, entry.offset);
        append (out, entry.size);
    }

    return out;
}

ReadResult read (const Bytes& file)
{
    if (file.size() < headerSize)
        return refuse ("it is too short to be a VST3 preset file (" + std::to_string (file.size()) +
                       " bytes)");

    if (!idAt (file, 0, header))
        return refuse ("it is not a VST3 preset file (it does not begin with 'VST3')");

    Contents contents;
    contents.classId.assign (file.begin() + 8, file.begin() + 8 + classIdSize);

    if (!isClassId (contents.classId))
        return refuse ("its header holds no class ID (32 hex digits)");

    // Read as unsigned, a negative offset turns into a huge one and fails the range check below.
    const auto listOffset = readAt<uint64_t> (file, listOffsetAt);

    if (!liesInside (listOffset, 8, file.size()) || !idAt (file, (size_t)listOffset, listChunk))
        return refuse ("its chunk list lies outside the file or is damaged");

    const auto count = readAt<uint32_t> (file, (size_t)listOffset + 4);

    // The cap keeps the product small (at most 128 * 20 = 2560 bytes), and a negative count reads
    // as a huge one and is refused.
    if (count == 0 || count > maxEntries ||
        !liesInside (listOffset + 8, (uint64_t)count * entrySize, file.size()))
        return refuse ("its chunk list is damaged (" + std::to_string (count) + " entries)");

    auto hasComponent = false;

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto at = (size_t)listOffset + 8 + i * entrySize;
        const auto offset = readAt<uint64_t> (file, at + 4), size = readAt<uint64_t> (file, at + 12);

        // The range check below would refuse this too; testing it first gives the more exact
        // message.
        if (offset < headerSize)
            return refuse ("its chunk '" + printableId (file, at) + "' starts inside the file's header");

        if (!liesInside (offset, size, file.size()))
            return refuse ("its chunk '" + printableId (file, at) + "' lies outside the file");

        const auto chunk = [&]
        { return Bytes (file.begin() + (long)offset, file.begin() + (long)(offset + size)); };
        const auto repeated = [&] { return refuse ("it holds two '" + printableId (file, at) + "' chunks"); };

        // Chunks with other IDs are skipped, though their ranges have been checked by now.
        if (idAt (file, at, componentChunk))
        {
            if (hasComponent)
                return repeated();

            // A flag of its own, because an empty first chunk would leave componentState looking
            // unset and let a second one through.
            hasComponent = true;
            contents.componentState = chunk();
        }
        else if (idAt (file, at, controllerChunk))
        {
            if (contents.controllerState.has_value())
                return repeated();

            contents.controllerState = chunk();
        }
    }

    if (contents.componentState.empty())
        return refuse ("it holds no component state (no 'Comp' chunk, or an empty one)");

    return { std::move (contents), {} };
}
} // namespace vst_preset_file

#include "Vst3StateTrailer.h"

#include <algorithm>
#include <cstring>

namespace vst3_state_trailer
{
namespace
{
    constexpr char magic[] = "JUCEPrivateData";
    constexpr size_t magicSize = sizeof (magic) - 1;
    constexpr size_t sizeFieldSize = 8, zeroRunSize = 8;

    // Deeper than JUCE ever writes (its private data is one tree without
    // children), shallow enough that JUCE's recursive reader stays far from
    // the end of any stack.
    constexpr int deepestNesting = 16;

    // The markers of JUCE's binary form of a var.
    enum Marker : uint8_t
    {
        intMarker = 1,
        trueMarker = 2,
        falseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8
    };

    uint64_t littleEndian64 (const uint8_t* bytes)
    {
        uint64_t value = 0;

        for (size_t i = 0; i < 8; ++i)
            value |= (uint64_t)bytes[i] << (8 * i);

        return value;
    }

    /** Strict UTF-8 (no overlong forms, no surrogates, nothing above
        U+10FFFF): the text JUCE's string functions read without stepping
        past its end. */
    bool isStrictUtf8 (const uint8_t* text, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = text[i];
            size_t extra = 0;
            uint32_t lowest = 0, value = 0;

            if (lead < 0x80)
                extra = 0, value = lead;
            else if ((lead & 0xe0) == 0xc0)
                extra = 1, value = lead & 0x1fu, lowest = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                extra = 2, value = lead & 0x0fu, lowest = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                extra = 3, value = lead & 0x07u, lowest = 0x10000;
            else
                return false;

            if (extra > size - i - 1)
                return false;

            for (size_t k = 1; k <= extra; ++k)
            {
                if ((text[i + k] & 0xc0) != 0x80)
                    return false;

                value = (value << 6) | (text[i + k] & 0x3fu);
            }

            if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;

            i += extra + 1;
        }

        return true;
    }

    /** Walks JUCE's binary form of a ValueTree the way ValueTree::readFromStream
        reads it, and says whether that reading keeps inside the bytes, finds
        only strict UTF-8 text, and meets no count that the bytes could not
        hold (JUCE reserves room for whatever count it reads, and loops over
        it even once the bytes have run out). */
    class TreeWalk
    {
    public:
        TreeWalk (const uint8_t* begin, size_t size)
            : next (begin)
            , end (begin + size)
        {
        }

        /** A tree and its children. JUCE stops reading a tree at a child
            without a type, and stops at once at a negative number of
            properties; so does the walk (`ended`). */
        bool tree (int depth, bool& ended)
        {
            ended = false;

            if (depth > deepestNesting || !string (ended))
                return false;

            if (ended)
                return true;

            int64_t properties = 0;

            if (!count (properties))
                return false;

            if (properties < 0)
                return true;

            for (int64_t i = 0; i < properties; ++i)
            {
                bool noName = false;

                if (!string (noName) || (!noName && !value (depth)))
                    return false;
            }

            int64_t children = 0;

            if (!count (children))
                return false;

            for (int64_t i = 0; i < children; ++i)
            {
                bool childEnded = false;

                if (!tree (depth + 1, childEnded))
                    return false;

                if (childEnded)
                    return true;
            }

            return true;
        }

    private:
        size_t remaining() const { return (size_t)(end - next); }

        /** A zero-terminated string of strict UTF-8. */
        bool string (bool& empty)
        {
            const auto* terminator = static_cast<const uint8_t*> (std::memchr (next, 0, remaining()));

            if (terminator == nullptr || !isStrictUtf8 (next, (size_t)(terminator - next)))
                return false;

            empty = terminator == next;
            next = terminator + 1;
            return true;
        }

        /** JUCE's compressed integer: a byte with the sign and the number
            of bytes that follow (up to four), then the magnitude. */
        bool compressedInt (int64_t& value)
        {
            if (remaining() < 1)
                return false;

            const auto sizeByte = *next++;
            const auto bytes = (size_t)(sizeByte & 0x7f);

            if (bytes > 4 || bytes > remaining())
                return false;

            uint64_t magnitude = 0;

            for (size_t i = 0; i < bytes; ++i)
                magnitude |= (uint64_t)*next++ << (8 * i);

            if (magnitude > 0x7fffffff)
                return false;

            value = (sizeByte & 0x80) != 0 ? -(int64_t)magnitude : (int64_t)magnitude;
            return true;
        }

        /** A count of items that each take at least a byte: no more than
            the bytes left. */
        bool count (int64_t& items) { return compressedInt (items) && items <= (int64_t)remaining(); }

        /** A var: its size in bytes (marker included), the marker, the
            content, all of it inside the bytes and exactly as long as the
            marker's content (JUCE reads fixed-size values whatever the size
            says). */
        bool value (int depth)
        {
            int64_t size = 0;

            if (!compressedInt (size))
                return false;

            if (size <= 0)
                return true; // JUCE reads no more: a void var

            if ((uint64_t)size > remaining())
                return false;

            const auto* valueEnd = next + size;
            const auto marker = *next++;
            const auto contentSize = (size_t)size - 1;

            switch (marker)
            {
                case intMarker:
                    return skipExactly (contentSize, 4);
                case int64Marker:
                case doubleMarker:
                    return skipExactly (contentSize, 8);
                case trueMarker:
                case falseMarker:
                    return contentSize == 0;
                case stringMarker:
                {
                    const auto* terminator = static_cast<const uint8_t*> (std::memchr (next, 0, contentSize));
                    const auto textSize = terminator != nullptr ? (size_t)(terminator - next) : contentSize;
                    const auto valid = isStrictUtf8 (next, textSize);
                    next = valueEnd;
                    return valid;
                }
                case arrayMarker:
                {
                    const auto* outerEnd = end;
                    end = valueEnd; // the elements lie inside the array's bytes
                    int64_t elements = 0;
                    auto valid = depth < deepestNesting && count (elements);

                    for (int64_t i = 0; valid && i < elements; ++i)
                        valid = value (depth + 1);

                    valid = valid && next == valueEnd;
                    end = outerEnd;
                    next = valueEnd;
                    return valid;
                }
                case binaryMarker:
                default: // JUCE skips what it does not know
                    next = valueEnd;
                    return true;
            }
        }

        bool skipExactly (size_t contentSize, size_t expected)
        {
            if (contentSize != expected)
                return false;

            next += expected;
            return true;
        }

        const uint8_t* next;
        const uint8_t* end;
    };
} // namespace

std::optional<Parts> split (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    constexpr auto framing = zeroRunSize + sizeFieldSize + magicSize;

    if (bytes == nullptr || size < magicSize + sizeFieldSize ||
        std::memcmp (bytes + size - magicSize, magic, magicSize) != 0)
        return Parts { size, nullptr, 0 };

    const auto privateDataSize = littleEndian64 (bytes + size - magicSize - sizeFieldSize);

    if (size < framing || privateDataSize > size - framing)
        return std::nullopt;

    const auto stateSize = size - framing - (size_t)privateDataSize;
    const auto* zeroRun = bytes + stateSize;
    const auto* privateData = zeroRun + zeroRunSize;

    // The wrapper always writes them; without them the sizes are wrong.
    if (std::any_of (zeroRun, privateData, [] (uint8_t b) { return b != 0; }))
        return std::nullopt;

    bool ended = false;

    if (privateDataSize > 0 && !TreeWalk (privateData, (size_t)privateDataSize).tree (0, ended))
        return std::nullopt;

    return Parts { stateSize, privateData, (size_t)privateDataSize };
}
} // namespace vst3_state_trailer

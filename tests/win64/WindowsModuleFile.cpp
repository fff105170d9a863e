/*
 * Takes a Windows module apart from its raw bytes, without loading it, to list its exports and
 * decode its version resource. The headers are parsed first into a section list and a directory
 * table. Both readers then use these to turn the addresses stored in the file into file offsets.
 * Every read goes through one bounds-checked reader, and damage ends in a WindowsModuleError,
 * while an absent export or resource directory just leaves its part of the result empty.
 */
#include "WindowsModuleFile.h"

#include <algorithm>

namespace
{
constexpr uint32_t exportDirectory = 0, resourceDirectory = 2;
constexpr uint32_t versionResourceType = 16; // RT_VERSION
constexpr uint32_t fixedFileInfoSignature = 0xfeef04bd;

// Being noreturn lets fileOffset and wideString end in this call without returning a value.
[[noreturn]] void malformed (const std::string& what)
{
    throw WindowsModuleError ("not a well-formed Windows module: " + what);
}

/** Little-endian reads that never step outside the file. */
class Bytes
{
public:
    explicit Bytes (const std::vector<uint8_t>& data)
        : bytes (data)
    {
    }

    template <typename Int>
    Int read (size_t offset) const
    {
        require (offset, sizeof (Int));
        Int value = 0;

        // The lowest byte comes first: the bytes 4d 5a read as 0x5a4d.
        for (size_t i = 0; i < sizeof (Int); ++i)
            value = (Int)(value | (Int)((Int)bytes[offset + i] << (8 * i)));

        return value;
    }

    uint16_t u16 (size_t offset) const { return read<uint16_t> (offset); }
    uint32_t u32 (size_t offset) const { return read<uint32_t> (offset); }

    std::string cString (size_t offset) const
    {
        require (offset, 1);
        const auto end = std::find (bytes.begin() + (long)offset, bytes.end(), uint8_t (0));

        if (end == bytes.end())
            malformed ("unterminated name");

        return { bytes.begin() + (long)offset, end };
    }

    // Compares by subtraction because offset + size could wrap around. In a 100-byte file, 4 bytes
    // at offset 98 are refused, since only 2 remain.
    void require (size_t offset, size_t size) const
    {
        if (offset > bytes.size() || size > bytes.size() - offset)
            malformed ("a table reaches past the end of the file");
    }

private:
    // Only a reference, so the vector must outlive this reader and the Image that holds it.
    const std::vector<uint8_t>& bytes;
};

struct Section
{
    // The virtual pair describes the section once loaded, the raw pair its bytes in the file.
    // Either size may be the larger one.
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

/** The file's headers, and where each loaded address comes from in the file. */
class Image
{
public:
    explicit Image (const std::vector<uint8_t>& data)
        : bytes (data)
    {
        if (bytes.u16 (0) != 0x5a4d) // "MZ"
            malformed ("no MZ header");

        const auto pe = bytes.u32 (0x3c);

        if (bytes.u32 (pe) != 0x00004550) // "PE\0\0"
            malformed ("no PE header");

        const auto sectionCount = bytes.u16 (pe + 6);
        const auto optionalHeaderSize = bytes.u16 (pe + 20);
        const auto optional = pe + 24;
        const auto magic = bytes.u16 (optional);

        if (magic != 0x20b && magic != 0x10b)
            malformed ("unknown optional header");

        // The directory table starts 112 bytes into a 64-bit optional header (0x20b) and 96 into a
        // 32-bit one; the four bytes before it hold the entry count.
        const size_t directories = optional + (magic == 0x20b ? 112u : 96u);
        directoryCount = bytes.u32 (directories - 4);
        directoryTable = directories;

        // The section table begins where the optional header's declared size ends, with 40 bytes
        // per section. The fields are read out of file order to match the order of Section's
        // members.
        for (size_t i = 0, table = optional + optionalHeaderSize; i < sectionCount; ++i, table += 40)
            sections.push_back ({ bytes.u32 (table + 12), bytes.u32 (table + 8), bytes.u32 (table + 20),
                                  bytes.u32 (table + 16) });
    }

    /** Address and size of data directory `index`, or {0, 0} when absent. */
    std::pair<uint32_t, uint32_t> directory (uint32_t index) const
    {
        if (index >= directoryCount)
            return { 0, 0 };

        return { bytes.u32 (directoryTable + 8 * index), bytes.u32 (directoryTable + 8 * index + 4) };
    }

    // Finds the section holding the address and moves it by that section's raw offset. With a
    // section loaded at 0x1000 and stored at 0x400, address 0x1010 gives 0x410. Only this one
    // address is checked; what is read from there on is bounded by Bytes.
    size_t fileOffset (uint32_t address) const
    {
        for (const auto& s : sections)
            if (address >= s.virtualAddress &&
                address - s.virtualAddress < std::max (s.virtualSize, s.rawSize))
            {
                const auto offset = address - s.virtualAddress;

                if (offset >= s.rawSize)
                    malformed ("an address points into uninitialised data");

                return (size_t)s.rawOffset + offset;
            }

        malformed ("an address outside every section");
    }

    const Bytes bytes;

private:
    std::vector<Section> sections;
    uint32_t directoryCount = 0;
    size_t directoryTable = 0;
};

// Returns the exports in ordinal order, not sorted by name.
std::vector<std::string> readExports (const Image& image)
{
    const auto [address, size] = image.directory (exportDirectory);

    if (address == 0 || size == 0)
        return {};

    const auto& b = image.bytes;
    const auto table = image.fileOffset (address);
    const auto ordinalBase = b.u32 (table + 16);
    const auto functionCount = b.u32 (table + 20), nameCount = b.u32 (table + 24);
    const auto functions = image.fileOffset (b.u32 (table + 28));

    // Checked before the count sizes the vector below, so a damaged count cannot ask for a huge
    // allocation.
    if (functionCount > 65536 || nameCount > functionCount)
        malformed ("an implausible export table");

    std::vector<std::string> names (functionCount);

    // Without names the two name tables may have no valid address, and fileOffset would throw on
    // it.
    if (nameCount > 0)
    {
        const auto namePointers = image.fileOffset (b.u32 (table + 32));
        const auto nameOrdinals = image.fileOffset (b.u32 (table + 36));

        for (uint32_t i = 0; i < nameCount; ++i)
        {
            // The two name tables run in parallel: entry i of this one gives the function slot for
            // name i, counted from 0 without the ordinal base.
            const auto index = b.u16 (nameOrdinals + 2 * i);

            if (index >= functionCount)
                malformed ("an export name without its function");

            names[index] = b.cString (image.fileOffset (b.u32 (namePointers + 4 * i)));
        }
    }

    std::vector<std::string> result;

    // A function without a name is listed by its ordinal: slot 2 with base 1 becomes "#3".
    for (uint32_t i = 0; i < functionCount; ++i)
        if (b.u32 (functions + 4 * i) != 0) // unused slots of a sparse ordinal range
            result.push_back (names[i].empty() ? "#" + std::to_string (ordinalBase + i) : names[i]);

    return result;
}

/** The data of the first entry of a resource directory whose ID is `id`
    (any entry when `id` is negative): its offset within the resource
    section, and whether it is a further directory. */
std::pair<uint32_t, bool> resourceEntry (const Bytes& b, size_t root, size_t directory, long id)
{
    const auto named = b.u16 (directory + 12), numbered = b.u16 (directory + 14);

    for (size_t i = 0; i < (size_t)named + numbered; ++i)
    {
        const auto entry = directory + 16 + 8 * i;
        const auto name = b.u32 (entry), data = b.u32 (entry + 4);
        const auto isNamed = (name & 0x80000000u) != 0;

        if (id < 0 || (!isNamed && name == (uint32_t)id))
        {
            // The top bit marks a further directory and the other 31 give the offset. Both a
            // directory header and a data entry take 16 bytes, so the caller can read either.
            b.require (root + (data & 0x7fffffffu), 16);
            return { data & 0x7fffffffu, (data & 0x80000000u) != 0 };
        }
    }

    return { 0, false };
}

std::string utf8 (const std::u16string& text)
{
    std::string result;

    for (const auto c : text)
    {
        // One, two or three bytes depending on the value: 0xe9 becomes c3 a9.
        if (c < 0x80)
            result += (char)c;
        else if (c < 0x800)
            result += { (char)(0xc0 | (c >> 6)), (char)(0x80 | (c & 0x3f)) };
        else
            result +=
                { (char)(0xe0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3f)), (char)(0x80 | (c & 0x3f)) };
    }

    return result;
}

/** One node of a version resource: a key, a value and child nodes, each
    starting on a four-byte boundary. */
struct VersionNode
{
    std::string key;
    // The offset counts from the start of the file, the size is in bytes.
    size_t valueOffset = 0, valueSize = 0;
    bool isText = false;
    std::vector<VersionNode> children;
};

size_t aligned (size_t offset)
{
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays.
    return (offset + 3) & ~size_t (3);
}

// Reads up to the terminating zero, which must come before `end`, and sets `after` just past it,
// not yet aligned.
std::u16string wideString (const Bytes& b, size_t offset, size_t end, size_t& after)
{
    std::u16string text;

    for (; offset + 2 <= end; offset += 2)
    {
        const auto c = b.u16 (offset);

        if (c == 0)
        {
            after = offset + 2;
            return text;
        }

        text += (char16_t)c;
    }

    malformed ("an unterminated version resource key");
}

// Reads a node and, recursively, its children, each confined to its parent's range. The six-byte
// header holds the total length, the value length and the type. The depth limit stops damaged data
// from nesting without end.
VersionNode readVersionNode (const Bytes& b, size_t offset, size_t limit, int depth)
{
    const auto length = b.u16 (offset), valueLength = b.u16 (offset + 2);
    const auto end = offset + length;

    if (length < 6 || end > limit || depth > 4)
        malformed ("a damaged version resource");

    VersionNode node;
    node.isText = b.u16 (offset + 4) == 1;
    size_t afterKey = 0;
    node.key = utf8 (wideString (b, offset + 6, end, afterKey));
    // Alignment may carry this past `end`; the size below is then 0 instead of wrapping around. A
    // value declared as 10 bytes with 4 left in the node is cut to 4.
    node.valueOffset = aligned (afterKey);
    // A text value's length counts characters, a binary one's bytes.
    node.valueSize = std::min<size_t> (node.isText ? 2u * valueLength : valueLength,
                                       end - std::min (end, node.valueOffset));

    for (auto child = aligned (node.valueOffset + node.valueSize); child + 6 <= end;)
    {
        node.children.push_back (readVersionNode (b, child, end, depth + 1));
        // The recursive call has already refused lengths under 6, so this step moves forward each
        // time.
        child = aligned (child + b.u16 (child));
    }

    return node;
}

// Stops at the first zero or at the value's end, so a terminator is not required.
std::string textValue (const Bytes& b, const VersionNode& node)
{
    std::u16string text;

    for (auto at = node.valueOffset; at + 2 <= node.valueOffset + node.valueSize; at += 2)
    {
        const auto c = b.u16 (at);

        if (c == 0)
            break;

        text += (char16_t)c;
    }

    return utf8 (text);
}

// Walks the resource tree by type, name and language down to the version block. A module without a
// version resource returns early and keeps hasVersionResource unset.
void readVersionResource (const Image& image, WindowsModuleFile& module)
{
    const auto [address, size] = image.directory (resourceDirectory);

    if (address == 0 || size == 0)
        return;

    const auto& b = image.bytes;
    const auto root = image.fileOffset (address);
    const auto [types, typesIsDirectory] = resourceEntry (b, root, root, versionResourceType);

    if (!typesIsDirectory)
        return;

    const auto [names, namesIsDirectory] = resourceEntry (b, root, root + types, -1);
    const auto [languages, languagesIsDirectory] = resourceEntry (b, root, root + names, -1);

    if (!namesIsDirectory || languagesIsDirectory)
        malformed ("a version resource that is not a single block");

    const auto data = root + languages;
    // Unlike the offsets within the tree, the data entry holds a loaded address, so it has to go
    // through the section list.
    const auto blockOffset = image.fileOffset (b.u32 (data));
    const auto blockSize = b.u32 (data + 4);
    b.require (blockOffset, blockSize);
    const auto versionInfo = readVersionNode (b, blockOffset, blockOffset + blockSize, 0);

    // The size test comes first, so that the signature and both versions are read from within the
    // value.
    if (versionInfo.key != "VS_VERSION_INFO" || versionInfo.valueSize < 52 ||
        b.u32 (versionInfo.valueOffset) != fixedFileInfoSignature)
        malformed ("a version resource without its fixed part");

    // A version is two 32-bit words, the more significant first: 0x00010002 and 0x00030004 give
    // 1.2.3.4.
    const auto version = [&] (size_t at) -> std::array<uint16_t, 4>
    {
        const auto high = b.u32 (versionInfo.valueOffset + at),
                   low = b.u32 (versionInfo.valueOffset + at + 4);
        return { (uint16_t)(high >> 16), (uint16_t)high, (uint16_t)(low >> 16), (uint16_t)low };
    };
    module.fileVersion = version (8);
    module.productVersion = version (16);
    module.hasVersionResource = true;

    for (const auto& group : versionInfo.children)
    {
        // Keyed by table, then by entry name; a repeated name keeps its last value.
        if (group.key == "StringFileInfo")
            for (const auto& table : group.children)
                for (const auto& entry : table.children)
                    module.versionStrings[table.key][entry.key] = textValue (b, entry);

        // Each translation is four bytes, a language and then a code page, such as 0x0409 and
        // 1252. A shorter remainder is ignored.
        if (group.key == "VarFileInfo")
            for (const auto& var : group.children)
                if (var.key == "Translation")
                    for (size_t i = 0; i + 4 <= var.valueSize; i += 4)
                        module.translations.emplace_back (b.u16 (var.valueOffset + i),
                                                          b.u16 (var.valueOffset + i + 2));
    }
}
} // namespace

WindowsModuleFile readWindowsModule (const std::vector<uint8_t>& bytes)
{
    const Image image (bytes);
    WindowsModuleFile module;
    module.exports = readExports (image);
    readVersionResource (image, module);
    return module;
}

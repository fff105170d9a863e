/*
 * Builds component states as plain byte vectors, good ones and damaged ones. Small helpers each
 * return one piece (text, a state block, the private data, a 64-bit size), and `operator+` joins
 * them into a whole state. The list at the end starts from one good state block and mostly damages
 * what follows it, so a reader that fails does so on the trailer or the private data.
 */
#include "ComponentStates.h"

#include "presets/VstPresetFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

namespace
{
Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// Least significant byte first: 258 becomes 2, 1 and then six zeros.
Bytes littleEndian64 (uint64_t value)
{
    Bytes bytes;

    for (int i = 0; i < 8; ++i)
        bytes.push_back ((uint8_t)(value >> (8 * i)));

    return bytes;
}

Bytes componentStateOfPreset (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return vst_preset_file::read (bytesOf (data)).contents.value().componentState;
}
} // namespace

// `a` is a copy, so a chain of `+` leaves the caller's vectors as they were.
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Bytes textBytes (const char* characters)
{
    return Bytes (characters, characters + std::strlen (characters));
}

Bytes stateBlock (const char* amount)
{
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GRUX_STATE><PARAM id=\"amount\" value=\"" +
                     std::string (amount) + "\"/></GRUX_STATE>";
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // The length counts the XML without the zero byte that ends it. With "33.0" the XML is 97
    // bytes, so the block is 4 + 4 + 97 + 1 = 106 bytes.
    out.writeInt ((int)xml.size());
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return bytesOf (out.getMemoryBlock());
}

Bytes wrapperPrivateData (bool bypassed)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return bytesOf (out.getMemoryBlock());
}

Bytes withTrailer (const Bytes& state, const Bytes& privateData, std::optional<uint64_t> claimedSize)
{
    // The size covers the private data alone, neither the eight zero bytes before it nor the magic
    // word.
    return state + Bytes (8, 0) + privateData + littleEndian64 (claimedSize.value_or (privateData.size())) +
           textBytes ("JUCEPrivateData");
}

std::vector<NamedBytes> damagedComponentStates (const juce::File& testData)
{
    const auto good = stateBlock();
    // The size stated here is the true one, which leaves the private data itself as the only
    // damage.
    const auto withFakeTrailer = [&good] (const Bytes& data) { return withTrailer (good, data); };

    // The private data's tree, byte by byte: its type, the number of
    // properties, then each name and value, then the number of children.
    const auto tree = [] (const Bytes& afterType)
    { return textBytes ("JUCEPrivateData") + Bytes { 0 } + afterType; };
    const Bytes bypassProperty = textBytes ("Bypass") + Bytes { 0, 1, 1, 2 };

    // The root announces no properties and one child. Each pass below adds a child announcing
    // another, so the last one promises a child that the bytes do not hold.
    auto deeplyNested = tree ({ 0, 1, 1 });

    for (int depth = 0; depth < 40; ++depth)
        deeplyNested = deeplyNested + textBytes ("C") + Bytes { 0, 0, 1, 1 };

    juce::MemoryBlock random (4096);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random (41).fillBitsRandomly (random.getData(), random.getSize());

    // For the size one byte too large, the good block is 106 bytes and the private data 29, so 106
    // + 8 + 29 = 143 bytes stand before the size field and it claims 144.
    return {
        { "found by fuzzing: a trailer whose size field reaches far outside the state",
          componentStateOfPreset (
              testData.getChildFile ("damaged-presets/vst3-private-data-trailer-segv.vstpreset")) },
        { "the trailer's size field at its largest",
          withTrailer (good, wrapperPrivateData (true), UINT64_MAX) },
        { "the trailer's size field one byte more than the state holds",
          withTrailer (good, wrapperPrivateData (true),
                       good.size() + 8 + wrapperPrivateData (true).size() + 1) },
        { "a trailer and nothing else", Bytes (8, 0) + littleEndian64 (0) + textBytes ("JUCEPrivateData") },
        { "a trailer without the zero bytes before the private data",
          good + wrapperPrivateData (false) + littleEndian64 (wrapperPrivateData (false).size()) +
              textBytes ("JUCEPrivateData") },
        { "private data that is not valid UTF-8",
          withFakeTrailer (textBytes ("JUCEPrivate\xf0\x9f") + Bytes { 0, 0, 0 }) },
        { "private data claiming 2^31 - 1 properties",
          withFakeTrailer (tree ({ 4, 0xff, 0xff, 0xff, 0x7f })) },
        { "private data claiming 2^31 - 1 children",
          withFakeTrailer (tree (Bytes { 1, 1 } + bypassProperty + Bytes { 4, 0xff, 0xff, 0xff, 0x7f })) },
        { "private data with a value longer than the private data",
          withFakeTrailer (
              tree (Bytes { 1, 1 } + textBytes ("Bypass") + Bytes { 0, 2, 0xff, 0x7f, 5, 'x' })) },
        { "private data nested forty deep", withFakeTrailer (deeplyNested) },
        { "random bytes", bytesOf (random) },
    };
}

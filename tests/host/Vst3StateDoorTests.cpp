// The VST3's state calls as a host makes them, with nothing but the VST3
// interfaces: whatever bytes reach the component's and the controller's
// state calls are loaded or refused, and a refusal leaves every value as it
// was. The VST3 wrapper appends its own data to the state (the host's
// bypass) behind a trailer that states its size; a damaged trailer once
// crashed the host.

#include "DirectVst3Host.h"
#include "presets/VstPresetFile.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

namespace
{
const juce::File bundle { GRUX_TEST_VST3 };
const juce::File testData { GRUX_TEST_DATA };

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Bytes littleEndian64 (uint64_t value)
{
    Bytes bytes;

    for (int i = 0; i < 8; ++i)
        bytes.push_back ((uint8_t)(value >> (8 * i)));

    return bytes;
}

Bytes text (const char* characters)
{
    return Bytes (characters, characters + std::strlen (characters));
}

/** A state block of the plug-in's own form, holding one value. */
Bytes stateBlock (const char* amount = "33.0")
{
    const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GRUX_STATE><PARAM id=\"amount\" value=\"" +
                     std::string (amount) + "\"/></GRUX_STATE>";
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int)xml.size());
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return bytesOf (out.getMemoryBlock());
}

/** The wrapper's private data as JUCE writes it: a tree holding the bypass. */
Bytes privateData (bool bypassed)
{
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return bytesOf (out.getMemoryBlock());
}

/** state, eight zero bytes, the private data, its size (or a claimed one)
    and the magic word, as the wrapper saves them. */
Bytes withTrailer (const Bytes& state, const Bytes& data, std::optional<uint64_t> claimedSize = {})
{
    return state + Bytes (8, 0) + data + littleEndian64 (claimedSize.value_or (data.size())) +
           text ("JUCEPrivateData");
}

/** The component state of a preset file. */
Bytes componentStateOfPreset (const char* name)
{
    juce::MemoryBlock file;
    testData.getChildFile (name).loadFileAsData (file);
    return vst_preset_file::read (bytesOf (file)).contents.value().componentState;
}

/** Values unlike the defaults, set as a host sets them; then the controller
    shows them as the plug-in holds them (a choice on one of its steps). */
void setOddValues (DirectVst3Plugin& plugin)
{
    const auto count = plugin.values().size();

    for (size_t i = 0; i < count; ++i)
        plugin.setValue (i, (double)((i * 7 + 3) % 10) / 10.0);

    plugin.setControllerComponentState ({});
}

class Vst3StateDoor : public testing::Test
{
protected:
    Vst3ModuleLoad module { bundle };
};
} // namespace

TEST_F (Vst3StateDoor, ASavedStateLoadsHoweverTheStreamHandsItOver)
{
    DirectVst3Plugin original (module);
    setOddValues (original);
    original.setValue (original.bypassIndex().value(), 1.0);
    const auto saved = original.componentState().value();

    for (const auto shape : { StreamShape {}, StreamShape { 1 }, StreamShape { 7 },
                              StreamShape { SIZE_MAX, false }, StreamShape { 5, false } })
    {
        SCOPED_TRACE (testing::Message()
                      << "pieces of " << shape.largestRead << ", size told " << shape.tellsItsSize);
        DirectVst3Plugin reopened (module);
        reopened.loadComponentState (saved, shape);
        EXPECT_EQ (reopened.values(), original.values()); // the bypass included
        EXPECT_EQ (reopened.componentState(), saved);
    }
}

TEST_F (Vst3StateDoor, DamagedStatesChangeNoValueThroughAnyStateCall)
{
    const auto good = stateBlock();
    const auto withFakeTrailer = [&good] (const Bytes& data) { return withTrailer (good, data); };

    // The private data's tree, byte by byte: its type, the number of
    // properties, then each name and value, then the number of children.
    const auto tree = [] (const Bytes& afterType)
    { return text ("JUCEPrivateData") + Bytes { 0 } + afterType; };
    const Bytes bypassProperty = text ("Bypass") + Bytes { 0, 1, 1, 2 };

    auto deeplyNested = tree ({ 0, 1, 1 });

    for (int depth = 0; depth < 40; ++depth)
        deeplyNested = deeplyNested + text ("C") + Bytes { 0, 0, 1, 1 };

    struct Case
    {
        const char* what;
        Bytes bytes;
    };

    const Case cases[] = {
        { "found by fuzzing: a trailer whose size field reaches far outside the state",
          componentStateOfPreset ("damaged-presets/vst3-private-data-trailer-segv.vstpreset") },
        { "the trailer's size field at its largest", withTrailer (good, privateData (true), UINT64_MAX) },
        { "the trailer's size field one byte more than the state holds",
          withTrailer (good, privateData (true), good.size() + 8 + privateData (true).size() + 1) },
        { "a trailer and nothing else", Bytes (8, 0) + littleEndian64 (0) + text ("JUCEPrivateData") },
        { "a trailer without the zero bytes before the private data",
          good + privateData (false) + littleEndian64 (privateData (false).size()) +
              text ("JUCEPrivateData") },
        { "private data that is not valid UTF-8",
          withFakeTrailer (text ("JUCEPrivate\xf0\x9f") + Bytes { 0, 0, 0 }) },
        { "private data claiming 2^31 - 1 properties",
          withFakeTrailer (tree ({ 4, 0xff, 0xff, 0xff, 0x7f })) },
        { "private data claiming 2^31 - 1 children",
          withFakeTrailer (tree (Bytes { 1, 1 } + bypassProperty + Bytes { 4, 0xff, 0xff, 0xff, 0x7f })) },
        { "private data with a value longer than the private data",
          withFakeTrailer (tree (Bytes { 1, 1 } + text ("Bypass") + Bytes { 0, 2, 0xff, 0x7f, 5, 'x' })) },
        { "private data nested forty deep", withFakeTrailer (deeplyNested) },
        { "random bytes", bytesOf (
                              []
                              {
                                  juce::MemoryBlock block (4096);
                                  juce::Random (41).fillBitsRandomly (block.getData(), block.getSize());
                                  return block;
                              }()) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DirectVst3Plugin plugin (module);
        setOddValues (plugin);
        const auto before = plugin.values();

        for (const auto shape : { StreamShape {}, StreamShape { SIZE_MAX, false } })
        {
            plugin.setComponentState (c.bytes, shape);
            plugin.setControllerComponentState (c.bytes, shape);
            plugin.setControllerState (c.bytes, shape);
            EXPECT_EQ (plugin.values(), before);
        }
    }
}

TEST_F (Vst3StateDoor, StateBlocksLoadWithWhatFollowsThemUnlessItIsADamagedTrailer)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        bool bypassed;
    };

    const Case cases[] = {
        { "a state block alone, as preset files hold it", stateBlock ("44.0"), false },
        { "with the bypass on", withTrailer (stateBlock ("44.0"), privateData (true)), true },
        { "with the bypass off", withTrailer (stateBlock ("44.0"), privateData (false)), false },
        { "with empty private data", withTrailer (stateBlock ("44.0"), {}), false },
        // Bytes after the block that are no trailer are no business of the
        // block's; the wrapper once read past them looking for one.
        { "followed by the start of a UTF-8 sequence", stateBlock ("44.0") + text ("\xf0"), false },
        { "followed by fifteen bytes that are not text", stateBlock ("44.0") + Bytes (15, 0xff), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DirectVst3Plugin plugin (module);
        plugin.loadComponentState (c.bytes);
        EXPECT_NEAR (plugin.values()[0], 0.44, 1.0e-6); // amount, in percent of 0 to 100
        EXPECT_EQ (plugin.values()[plugin.bypassIndex().value()], c.bypassed ? 1.0 : 0.0);
    }
}

TEST_F (Vst3StateDoor, APresetFileWithADamagedComponentStateChangesNothingAsHostsLoadIt)
{
    juce::MemoryBlock file;
    testData.getChildFile ("damaged-presets/vst3-private-data-trailer-segv.vstpreset").loadFileAsData (file);

    DirectVst3Plugin plugin (module);
    setOddValues (plugin);
    const auto before = plugin.values();
    plugin.loadPresetFile (bytesOf (file));
    EXPECT_EQ (plugin.values(), before);
}

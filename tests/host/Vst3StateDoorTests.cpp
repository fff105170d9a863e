// The VST3's state calls as a host makes them, with nothing but the VST3
// interfaces: whatever bytes reach the component's and the controller's
// state calls are loaded or refused, and a refusal leaves every value as it
// was. The VST3 wrapper appends its own data to the state (the host's
// bypass) behind a trailer that states its size; a damaged trailer once
// crashed the host.

#include "ComponentStates.h"
#include "DirectVst3Host.h"

#include <gtest/gtest.h>

namespace
{
const juce::File bundle { GRUX_TEST_VST3 };
const juce::File testData { GRUX_TEST_DATA };

class Vst3StateDoor : public testing::Test
{
protected:
    Vst3ModuleLoad module { bundle };
};
} // namespace

TEST_F (Vst3StateDoor, ASavedStateLoadsHoweverTheStreamHandsItOver)
{
    DirectVst3Plugin original (module);
    original.setDistinctValues();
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
    for (const auto& c : damagedComponentStates (testData))
    {
        SCOPED_TRACE (c.what);
        DirectVst3Plugin plugin (module);
        plugin.setDistinctValues();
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
        { "with the bypass on", withTrailer (stateBlock ("44.0"), wrapperPrivateData (true)), true },
        { "with the bypass off", withTrailer (stateBlock ("44.0"), wrapperPrivateData (false)), false },
        { "with empty private data", withTrailer (stateBlock ("44.0"), {}), false },
        // Bytes after the block that are no trailer are no business of the
        // block's; the wrapper once read past them looking for one.
        { "followed by the start of a UTF-8 sequence", stateBlock ("44.0") + textBytes ("\xf0"), false },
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
    const auto* bytes = static_cast<const uint8_t*> (file.getData());

    DirectVst3Plugin plugin (module);
    plugin.setDistinctValues();
    const auto before = plugin.values();
    plugin.loadPresetFile ({ bytes, bytes + file.getSize() });
    EXPECT_EQ (plugin.values(), before);
}

// The LV2 state (JUCE's LV2 state interface) saved by one instance restores
// into another through a real LV2 host: the same settings, the same sound.

#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

TEST (Lv2State, SavedByOneInstanceRestoresIntoAnother)
{
    PluginHost host;
    const auto original = host.load (GRUX_TEST_LV2, {}, 44100.0, 512);
    applyParameterAssignments (*original,
                               { "amount=100", "bitcrush=20", "output=-6", "up=150", "lowGain=7",
                                 "highGain=-5", "lowCrossover=333", "highCrossover=8000", "mode=0" });
    useChannelCount (*original, 2);

    const auto input = makeNoise (2, 22050, 51);
    const auto expected = renderThrough (*original, input, 44100.0, { 512, false });

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // A fresh instance, with its defaults, told nothing but the saved state.
    auto restored = host.load (GRUX_TEST_LV2, {}, 44100.0, 512);
    useChannelCount (*restored, 2);
    restored->setStateInformation (state.getData(), (int)state.getSize());

    juce::MemoryBlock restoredState;
    restored->getStateInformation (restoredState);
    EXPECT_EQ (restoredState, state);

    const auto output = renderThrough (*restored, input, 44100.0, { 512, false });

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i)) << c << ", " << i;
}

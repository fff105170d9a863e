// The built LV2 bundle, loaded through JUCE's LV2 hosting (lilv) from a
// private folder, so that other installed plug-ins cannot interfere.

#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "TestSignals.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

namespace
{
const juce::String bundle = GRUX_TEST_LV2;
const juce::String vst3Bundle = GRUX_TEST_VST3;

void processSilentBlock (juce::AudioProcessor& instance)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    instance.processBlock (block, midi);
}
} // namespace

TEST (Lv2Hosting, LoadsWithItsParametersLatencyAndSound)
{
    PluginHost host;
    auto instance = host.load (bundle, {}, 44100.0, 512);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), GRUX_PLUGIN_NAME);
    EXPECT_EQ (instance->getPluginDescription().fileOrIdentifier, GRUX_LV2_URI);

    for (const auto* id : { "amount", "bitcrush", "output", "up", "down", "lowGain", "midGain", "highGain",
                            "lowCrossover", "highCrossover", "mode" })
        EXPECT_NE (findParameter (*instance, id), nullptr) << id;

    // Hosts label the mode's values with the bundle's scale points; each
    // label must name the mode the plug-in then runs in.
    auto* mode = findParameter (*instance, "mode");
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getText (mode->getDefaultValue(), 64), "PUNCH");

    for (const auto& [normalised, name] :
         { std::pair (0.0f, "SMOOTH"), { 0.5f, "PUNCH" }, { 1.0f, "DESTROY" } })
        EXPECT_EQ (mode->getText (normalised, 64), name) << normalised;

    const juce::StringArray settings { "amount=0", "lowGain=12" };
    const auto input = makeNoise (2, 5000, 41);
    const auto render = [&] (juce::AudioProcessor& plugin)
    {
        expectSettingsHeld (applyParameterAssignments (plugin, settings));
        useChannelCount (plugin, 2);
        return renderThrough (plugin, input, 44100.0, { 512, false });
    };

    // JUCE's LV2 hosting hands the ports their values only with a block and
    // makes a new instance from the saved state whenever it prepares; the
    // plug-in still starts on the values set, as the VST3 does.
    const auto output = render (*instance);
    EXPECT_EQ (instance->getLatencySamples(), 256);

    auto vst3 = host.load (vst3Bundle, {}, 44100.0, 512);
    ASSERT_NE (vst3, nullptr);
    EXPECT_EQ (maxErrorAgainstDelayed (output, render (*vst3), 0), 0.0f);

    // An LV2 bundle describes fixed ports: JUCE exports the default stereo
    // layout only, so no other channel count can be negotiated.
    EXPECT_THROW (useChannelCount (*instance, 1), std::exception);
    EXPECT_THROW (useChannelCount (*instance, 6), std::exception);
}

// An LV2 host holds the plug-in's values in its control ports: whatever it
// shows is what the plug-in runs with, after a restore too.
TEST (Lv2Hosting, TheHostHoldsEveryValueAfterARestore)
{
    PluginHost host;
    auto instance = host.load (bundle, {}, 48000.0, 64);
    ASSERT_NE (instance, nullptr);
    useChannelCount (*instance, 2);
    instance->prepareToPlay (48000.0, 64);

    auto* amount = findParameter (*instance, "amount");
    auto* mode = findParameter (*instance, "mode");
    ASSERT_NE (amount, nullptr);
    ASSERT_NE (mode, nullptr);
    EXPECT_NEAR (amount->getValue(), 0.7f, 1.0e-6f);
    EXPECT_NEAR (mode->getValue(), 0.5f, 1.0e-6f);

    amount->setValueNotifyingHost (0.25f);
    mode->setValueNotifyingHost (1.0f);
    processSilentBlock (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    amount->setValueNotifyingHost (0.7f);
    mode->setValueNotifyingHost (0.0f);
    processSilentBlock (*instance);

    instance->setStateInformation (state.getData(), (int)state.getSize());
    processSilentBlock (*instance);
    EXPECT_NEAR (amount->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (mode->getValue(), 1.0f, 1.0e-6f);
    instance->releaseResources();
}

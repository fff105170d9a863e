// The built LV2 bundle, loaded through JUCE's LV2 hosting (lilv) from a
// private folder, so that other installed plug-ins cannot interfere.

#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
const juce::String bundle = GRUX_TEST_LV2;
}

TEST (Lv2Hosting, LoadsWithItsParametersLatencyAndSound)
{
    PluginHost host;
    auto instance = host.load (bundle, {}, 44100.0, 512);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "MOLV GRUX!");
    EXPECT_EQ (instance->getPluginDescription().fileOrIdentifier, "http://molv.audio/plugins/grux");

    // The bundle lists the plug-in's one program as a preset.
    ASSERT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getProgramName (0), "Default");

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

    applyParameterAssignments (*instance, { "amount=0", "lowGain=12" });
    useChannelCount (*instance, 2);

    const auto input = makeNoise (2, 5000, 41);
    const auto output = renderThrough (*instance, input, 44100.0, { 512, false });
    EXPECT_EQ (instance->getLatencySamples(), 256);

    // JUCE's LV2 hosting makes a new plug-in instance when it prepares and
    // sends it the parameter values with the first block, so the plug-in
    // glides to them over its 30 ms ramp.
    EXPECT_LT (maxErrorAgainstDelayed (output, input, 256, 256 + 1323), 1.0e-6f);

    // An LV2 bundle describes fixed ports: JUCE exports the default stereo
    // layout only, so no other channel count can be negotiated.
    EXPECT_THROW (useChannelCount (*instance, 1), std::exception);
    EXPECT_THROW (useChannelCount (*instance, 6), std::exception);
}

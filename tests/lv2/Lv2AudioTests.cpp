// The LV2 plug-ins' audio and ports as LV2 hosts drive them: audio equal to
// the VST3's bit for bit, in runs of any length, for the stereo and the mono
// plug-in; values outside the ports' ranges; the host's bypass and the
// latency report; runs that never allocate.

#include "AllocationCounter.h"
#include "Lv2TestSetup.h"

#include <gtest/gtest.h>

#include <limits>

TEST (Lv2Audio, EqualsTheVst3sBitForBitInRunsOfAnyLength)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (2, 9000, 21, 0.6f);

    for (const auto& settings : { Settings {}, busy })
    {
        const auto expected = throughVst3 (input, settings, rate);

        for (const auto runLength : { 1, 7, 512 })
        {
            SCOPED_TRACE (runLength);
            auto plugin = instance (host);
            apply (*plugin, settings);
            EXPECT_EQ (plugin->process (input, runLength), expected);
        }
    }
}

TEST (Lv2Audio, TheMonoPluginProcessesOneChannelLikeTheVst3)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (1, 6000, 22, 0.6f);
    auto plugin = instance (host, monoUri);
    ASSERT_EQ (plugin->getNumAudioInputs(), 1);
    apply (*plugin, busy);
    EXPECT_EQ (plugin->process (input, 512), throughVst3 (input, busy, rate));
}

TEST (Lv2Ports, ValuesOutsideTheRangeAreClampedAndNonNumbersTakeTheDefault)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (2, 4000, 23, 0.6f);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        Settings sent, meant;
    };

    const Case cases[] = {
        { "above the maximum",
          { { "amount", 1000.0f }, { "lowCrossover", 5000.0f }, { "mode", 7.0f } },
          { { "amount", 100.0f }, { "lowCrossover", 1000.0f }, { "mode", 2.0f } } },
        { "below the minimum",
          { { "output", -infinity }, { "highCrossover", 10.0f } },
          { { "output", -24.0f }, { "highCrossover", 1500.0f } } },
        { "not a number",
          { { "bitcrush", nan }, { "lowCrossover", nan }, { "mode", nan } },
          { { "bitcrush", 0.0f }, { "lowCrossover", 120.0f }, { "mode", 1.0f } } },
        { "between choices", { { "mode", 1.4f } }, { { "mode", 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sent = instance (host), meant = instance (host);
        apply (*sent, c.sent);
        apply (*meant, c.meant);
        const auto output = sent->process (input, 512);
        EXPECT_TRUE (allFinite (output));
        EXPECT_EQ (output, meant->process (input, 512));
    }
}

TEST (Lv2Ports, TheHostsBypassGlidesToTheDelayedInputAndTheLatencyReads256)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    auto plugin = instance (host);
    apply (*plugin, busy);
    plugin->set ("enabled", 0.0f);

    const auto input = noise (2, 8000, 24, 0.5f);
    const auto output = plugin->process (input, 256);
    EXPECT_EQ (plugin->get ("latency"), (float)latency);

    // After the 30 ms glide, the input delayed by the latency, whatever the settings.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 3000; i < output[c].size(); ++i)
            ASSERT_NEAR (output[c][i], input[c][i - latency], 1.0e-6f) << c << ", " << i;
}

TEST (Lv2Ports, RunsNeverAllocate)
{
    if (!AllocationCounter::isAvailable())
        GTEST_SKIP() << "a sanitizer replaces the allocator in this build";

    Lv2TestHost host (GRUX_TEST_LV2);

    for (const auto& uri : { stereoUri, monoUri })
    {
        SCOPED_TRACE (uri);
        auto plugin = instance (host, uri);
        plugin->connectBuffers (512);
        const auto ports = host.ports (uri);
        AllocationCounter allocations;

        // From the first run on (which prepares the engine), with every
        // parameter moving at every run and the host's bypass switching.
        for (int step = 0; step < 20; ++step)
        {
            for (size_t p = 0; p < 11; ++p)
                plugin->set (ports[p].symbol, ports[p].minimum + (ports[p].maximum - ports[p].minimum) *
                                                                     (float)((step * 7 + (int)p * 3) % 11) /
                                                                     10.0f);

            plugin->set ("enabled", step % 5 == 4 ? 0.0f : 1.0f);
            plugin->runConnected();
        }

        EXPECT_EQ (allocations.count(), 0);
    }
}

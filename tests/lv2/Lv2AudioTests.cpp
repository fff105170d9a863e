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

    // Settings holding zeros too: a port whose first value is 0 takes effect.
    const Settings smoothWithoutUpward { { "mode", 0.0f }, { "up", 0.0f } };
    const Settings dry { { "amount", 0.0f } };

    for (const auto& settings : { Settings {}, busy, smoothWithoutUpward, dry })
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

TEST (Lv2Audio, AnUnconnectedInputIsReadAsSilence)
{
    // A host may leave an input unconnected: the plug-in reads silence
    // there, never what its own buffers kept from the run before.
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto first = noise (2, 3000, 29, 0.6f);
    const Audio silence (2, std::vector<float> (3000));
    auto fedSilence = instance (host), leftUnconnected = instance (host);

    for (auto* plugin : { fedSilence.get(), leftUnconnected.get() })
    {
        apply (*plugin, busy);
        plugin->process (first, 512);
    }

    EXPECT_EQ (leftUnconnected->process ({ {}, silence[1] }, 512), fedSilence->process (silence, 512));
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
          { { "bitcrush", nan }, { "lowCrossover", nan }, { "mode", nan }, { "enabled", nan } },
          { { "bitcrush", 0.0f }, { "lowCrossover", 120.0f }, { "mode", 1.0f }, { "enabled", 1.0f } } },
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

    // Reported from the first run on, even one of no frames.
    plugin->connectBuffers (64);
    lilv_instance_run (plugin->getInstance(), 0);
    EXPECT_EQ (plugin->get ("latency"), (float)latency);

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

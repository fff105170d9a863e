// The LV2 bundle as LV2 hosts load it, through lilv: its ports exactly, the
// options hosts really send, audio equal to the VST3's bit for bit, the
// state (including one saved by version 1.0.0), the factory presets, the
// mono plug-in, the host's bypass and the latency report.

#include "AllocationCounter.h"
#include "Lv2TestHost.h"
#include "Vst3Reference.h"
#include "presets/FactoryPresets.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

namespace
{
const std::string stereoUri = "http://molv.audio/plugins/grux";
const std::string monoUri = "http://molv.audio/plugins/grux-mono";
constexpr uint32_t rate = 48000;
// The delay in frames between input and output. The tests use it to skip the silent start and to
// line the output up with the input.
constexpr int latency = 256;

// A value for each of the eleven parameters, none of them at its default. A value lost on its way
// to the engine therefore leaves that parameter somewhere else than asked, instead of going
// unnoticed.
const Settings busy {
    { "amount", 85.0f },        { "bitcrush", 30.0f },        { "output", -3.5f },  { "up", 150.0f },
    { "down", 40.0f },          { "lowGain", 4.0f },          { "midGain", -2.0f }, { "highGain", 6.5f },
    { "lowCrossover", 333.3f }, { "highCrossover", 8000.0f }, { "mode", 2.0f }
};

// Throws where create() would return null, so that the tests can use the result without checking
// it. The test that has to see a refusal itself calls create() directly.
std::unique_ptr<Lv2TestInstance> instance (Lv2TestHost& host, const std::string& uri = stereoUri)
{
    auto created =
        Lv2TestInstance::create (host, uri, rate,
                                 { HostOption::int32 (LV2_BUF_SIZE__maxBlockLength, 4096),
                                   HostOption::int32 (LV2_BUF_SIZE__minBlockLength, 1),
                                   HostOption::float32 (LV2_PARAMETERS__sampleRate, (float)rate) });

    if (created == nullptr)
        throw std::runtime_error ("the plug-in refused to instantiate");

    return created;
}

// Writes only into the instance's own control values, which the plug-in's ports point at. Nothing
// reaches the engine until the next run, and parameters that the settings leave out keep their
// value.
void apply (Lv2TestInstance& plugin, const Settings& settings)
{
    for (const auto& [symbol, value] : settings)
        plugin.set (symbol, value);
}

// Needed beside peak(), which can't see a NaN: std::max (largest, NaN) compares false and keeps
// largest, so a buffer full of NaN would have a peak of 0.
bool allFinite (const Audio& audio)
{
    for (const auto& channel : audio)
        for (const auto sample : channel)
            if (!std::isfinite (sample))
                return false;

    return true;
}

// The largest absolute sample in any channel, starting at frame from. Channels no longer than from
// add nothing, so the result is then 0.
float peak (const Audio& audio, size_t from = 0)
{
    float largest = 0.0f;

    for (const auto& channel : audio)
        for (size_t i = from; i < channel.size(); ++i)
            largest = std::max (largest, std::abs (channel[i]));

    return largest;
}
} // namespace

TEST (Lv2Bundle, DescribesEveryPortExactly)
{
    Lv2TestHost host (GRUX_TEST_LV2);

    struct ParameterPort
    {
        const char* symbol;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* unit; // units: extension's name, empty for none
        bool logarithmic;
    };

    // In the order of the port indices: entry i is compared with port i. The numbers are whole, so
    // they are exact as floats and can be compared with EXPECT_EQ.
    const ParameterPort expected[] = {
        { "amount", "Amount", 0, 100, 70, "pc", false },
        { "bitcrush", "Bitcrush", 0, 100, 0, "pc", false },
        { "output", "Output", -24, 24, 0, "db", false },
        { "up", "Upward compression", 0, 200, 100, "pc", false },
        { "down", "Downward compression", 0, 200, 100, "pc", false },
        { "lowGain", "Low band gain", -12, 12, 0, "db", false },
        { "midGain", "Mid band gain", -12, 12, 0, "db", false },
        { "highGain", "High band gain", -12, 12, 0, "db", false },
        { "lowCrossover", "Low crossover", 40, 1000, 120, "hz", true },
        { "highCrossover", "High crossover", 1500, 12000, 6200, "hz", true },
        { "mode", "Mode", 0, 2, 1, "", false },
    };

    const auto has = [] (const PortDescription& port, const std::string& property)
    { return std::find (port.properties.begin(), port.properties.end(), property) != port.properties.end(); };

    for (const auto& [uri, channels] : { std::pair { stereoUri, 2u }, std::pair { monoUri, 1u } })
    {
        SCOPED_TRACE (uri);
        const auto ports = host.ports (uri);
        // Eleven parameters, enabled, latency and then the audio ports: 17 ports for stereo, 15
        // for mono. This has to be an ASSERT, because the checks below index the list up to port
        // 12 without looking at its size.
        ASSERT_EQ (ports.size(), 13u + 2u * channels);

        for (size_t i = 0; i < std::size (expected); ++i)
        {
            const auto& port = ports[i];
            const auto& e = expected[i];
            SCOPED_TRACE (e.symbol);
            EXPECT_TRUE (port.input && port.control);
            EXPECT_EQ (port.symbol, e.symbol);
            EXPECT_EQ (port.name, e.name);
            EXPECT_EQ (port.minimum, e.minimum);
            EXPECT_EQ (port.maximum, e.maximum);
            EXPECT_EQ (port.defaultValue, e.defaultValue);
            // A port without a unit reads as an empty string, so an empty name is compared as it
            // is. Any other gets the prefix of the units extension, so that "db" is expected as
            // the full URI ending in "units#db".
            EXPECT_EQ (port.unit, std::string (e.unit).empty()
                                      ? std::string()
                                      : "http://lv2plug.in/ns/extensions/units#" + std::string (e.unit));
            EXPECT_EQ (has (port, "http://lv2plug.in/ns/ext/port-props#logarithmic"), e.logarithmic);
        }

        // A copy, because its scale points get sorted: lilv gives them in no promised order. The
        // pairs sort by value first, which puts 0, 1 and 2 in the order of the list below.
        auto mode = ports[10];
        EXPECT_TRUE (has (mode, LV2_CORE__integer) && has (mode, LV2_CORE__enumeration));
        std::sort (mode.scalePoints.begin(), mode.scalePoints.end());
        EXPECT_EQ (mode.scalePoints, (std::vector<std::pair<float, std::string>> {
                                         { 0.0f, "SMOOTH" }, { 1.0f, "PUNCH" }, { 2.0f, "DESTROY" } }));

        // Hosts find the bypass by its designation, not by its symbol, so both are checked. The
        // default of 1 means that a host which ignores the port leaves the plug-in switched on.
        const auto& enabled = ports[11];
        EXPECT_EQ (enabled.symbol, "enabled");
        EXPECT_TRUE (enabled.input && enabled.control && has (enabled, LV2_CORE__toggled));
        EXPECT_EQ (enabled.designation, LV2_CORE__enabled);
        EXPECT_EQ (enabled.defaultValue, 1.0f);

        const auto& latencyPort = ports[12];
        EXPECT_EQ (latencyPort.symbol, "latency");
        EXPECT_TRUE (!latencyPort.input && latencyPort.control &&
                     has (latencyPort, LV2_CORE__reportsLatency));
        EXPECT_EQ (latencyPort.designation, LV2_CORE__latency);

        // The inputs come before the outputs: for stereo 13 and 14 are inputs, 15 and 16 outputs;
        // for mono 13 is the input and 14 the output.
        for (size_t i = 13; i < ports.size(); ++i)
        {
            EXPECT_TRUE (ports[i].audio);
            EXPECT_EQ (ports[i].input, i < 13 + channels);
        }

        // A plug-in can have several types, lv2:Plugin among them, so the compressor class only
        // has to be one of those found.
        const auto classes = host.values (uri, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
        EXPECT_NE (std::find (classes.begin(), classes.end(), LV2_CORE__CompressorPlugin), classes.end());
        EXPECT_EQ (host.values (uri, "http://usefulinc.com/ns/doap#license"),
                   std::vector<std::string> { "http://usefulinc.com/doap/licenses/gpl" });
        // Only the presence of exactly one value is checked, so a new minor version doesn't need a
        // change here.
        EXPECT_EQ (host.values (uri, LV2_CORE__minorVersion).size(), 1u);
        EXPECT_EQ (host.values (uri, LV2_CORE__project).size(), 1u);
    }
}

TEST (Lv2Bundle, InstantiatesWithTheOptionsHostsSend)
{
    Lv2TestHost host (GRUX_TEST_LV2);

    // withMap set to false makes create() pass no features at all, which leaves the options out
    // too.
    struct Case
    {
        const char* host;
        std::vector<HostOption> options;
        bool withMap = true;
    };

    const Case cases[] = {
        // Block lengths as atom:Int values of 8 bytes.
        { "as Audacity 3.2 sends them",
          { HostOption::int64AsInt (LV2_BUF_SIZE__maxBlockLength, 1024),
            HostOption::int64AsInt (LV2_BUF_SIZE__minBlockLength, 1),
            HostOption::float32 (LV2_PARAMETERS__sampleRate, (float)rate) } },
        { "as Ardour sends them",
          { HostOption::int32 (LV2_BUF_SIZE__minBlockLength, 1),
            HostOption::int32 (LV2_BUF_SIZE__maxBlockLength, 8192),
            HostOption::int32 (LV2_BUF_SIZE__nominalBlockLength, 1024),
            HostOption::float32 (LV2_PARAMETERS__sampleRate, (float)rate) } },
        { "as jalv sends them",
          { HostOption::float32 (LV2_PARAMETERS__sampleRate, (float)rate),
            HostOption::int32 (LV2_BUF_SIZE__minBlockLength, 4096),
            HostOption::int32 (LV2_BUF_SIZE__maxBlockLength, 4096),
            HostOption::int32 ("http://lv2plug.in/ns/ext/buf-size#sequenceSize", 32768) } },
        { "no options at all", {} },
        { "not even a URID map", {}, false },
    };

    const auto input = noise (2, 6000, 3, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        // A new instance for each case, since the options are only handed over at instantiation.
        // The 6000 frames then go through in two runs of 3000, well above the 1024 of the first
        // case.
        auto plugin = Lv2TestInstance::create (host, stereoUri, rate, c.options, c.withMap);
        ASSERT_NE (plugin, nullptr);

        // Runs of any length, longer than the announced maximum too.
        const auto output = plugin->process (input, 3000);
        EXPECT_TRUE (allFinite (output));
        // Silence would be finite as well, so the output must also have some level. The first 256
        // frames are left out, as the latency puts no input there yet.
        EXPECT_GT (peak (output, latency), 0.05f);
    }
}

TEST (Lv2Audio, EqualsTheVst3sBitForBitInRunsOfAnyLength)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (2, 9000, 21, 0.6f);

    // The empty settings touch no port, so that round compares the defaults in the LV2's
    // description with those of the VST3.
    for (const auto& settings : { Settings {}, busy })
    {
        // Rendered once for each set of settings, as the reference doesn't depend on the run
        // length that the loop below varies.
        const auto expected = throughVst3 (input, settings, rate);

        // Runs of one frame, an odd length and a usual block size. With 7, the 9000 frames end in
        // a shorter run: 1285 runs of 7 make 8995, which leaves 5.
        for (const auto runLength : { 1, 7, 512 })
        {
            SCOPED_TRACE (runLength);
            // Each run length needs a fresh instance: the engine carries its past from run to run,
            // so a used one would start differently from the reference.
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
    // Checked before any processing, because process() takes one input channel for each audio
    // input port, and the input here has just one.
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

    // sent is what the host writes to the ports, meant the values inside the range that must sound
    // the same.
    struct Case
    {
        const char* what;
        Settings sent, meant;
    };

    // Infinity counts as out of range and goes to the nearest end, so -infinity for the output
    // means -24. NaN has no nearest end and takes the default, such as 120 for the low crossover.
    // A mode between two choices goes to the nearer one, 1.4 to 1.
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
        // Two fresh instances get the same input, so any difference in their output can only come
        // from the port values.
        auto sent = instance (host), meant = instance (host);
        apply (*sent, c.sent);
        apply (*meant, c.meant);
        const auto output = sent->process (input, 512);
        // Not covered by the comparison below: two outputs that had both run off to infinity would
        // compare equal.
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

    // The comparison below starts at frame 3000, which is 62.5 ms at 48000 Hz. The glide takes
    // 1440 frames and the delay 256, so both are over by then, and i - latency can't fall below
    // zero.
    const auto input = noise (2, 8000, 24, 0.5f);
    const auto output = plugin->process (input, 256);
    // Read after processing, because latency is an output: the plug-in writes it into the control
    // value that get() returns.
    EXPECT_EQ (plugin->get ("latency"), (float)latency);

    // After the 30 ms glide, the input delayed by the latency, whatever the settings.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 3000; i < output[c].size(); ++i)
            ASSERT_NEAR (output[c][i], input[c][i - latency], 1.0e-6f) << c << ", " << i;
}

TEST (Lv2Bundle, StartsNoThreadOfItsOwn)
{
    // JUCE's own LV2 glue ran a message thread in every host; ours leaves
    // messages to an open editor and the host's idle calls.
    const auto threads = []
    { return std::distance (std::filesystem::directory_iterator ("/proc/self/task"), {}); };
    // Created before the first count, so that whatever loading the bundle does is not put down to
    // the plug-in.
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto before = threads();

    auto plugin = instance (host);
    apply (*plugin, busy);
    plugin->process (noise (2, 4000, 28, 0.5f), 512);
    // Counted while the instance is still alive, since a thread that ends with the plug-in would
    // be gone after its destruction. Linux lists one entry in /proc/self/task for each thread of
    // the process.
    EXPECT_EQ (threads(), before);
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
        // The buffers and the port list are made before the counter, as both allocate. From there
        // on the loop only writes floats and runs the plug-in.
        plugin->connectBuffers (512);
        const auto ports = host.ports (uri);
        AllocationCounter allocations;

        // From the first run on (which prepares the engine), with every
        // parameter moving at every run and the host's bypass switching.
        for (int step = 0; step < 20; ++step)
        {
            // The fraction goes from 0 to 1 in tenths, so the values reach both ends of each
            // range. At step 1 the output port, p = 2, gets (7 + 6) % 11 = 2, which is 0.2 of the
            // way from -24 to 24, or -14.4. As 7 is no multiple of 11, each step gives each
            // parameter a new value.
            for (size_t p = 0; p < 11; ++p)
                plugin->set (ports[p].symbol, ports[p].minimum + (ports[p].maximum - ports[p].minimum) *
                                                                     (float)((step * 7 + (int)p * 3) % 11) /
                                                                     10.0f);

            // Bypassed at steps 4, 9, 14 and 19 and enabled again at the step after, so the switch
            // is made in both directions. The name is short enough for the usual standard
            // libraries to build its string without allocating.
            plugin->set ("enabled", step % 5 == 4 ? 0.0f : 1.0f);
            plugin->runConnected();
        }

        EXPECT_EQ (allocations.count(), 0);
    }
}

TEST (Lv2State, ASavedStateRestoresIntoAnotherInstance)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto input = noise (2, 6000, 25, 0.6f);
    const auto folder = std::filesystem::temp_directory_path() / "grux-lv2-state-test";

    // A host may save right after setting the ports, before any block has
    // run (JUCE's LV2 hosting does so whenever it prepares): the state must
    // hold the values set, since a restored state wins over the values the
    // ports hold when it is restored (here, by a host that sets its ports
    // first).
    for (const auto savedBeforeRunning : { false, true })
    {
        // Both rounds use the same folder, and an aborted test may have left it behind, so each
        // round starts without it.
        std::filesystem::remove_all (folder);
        auto original = instance (host);
        apply (*original, busy);
        // When the save comes after running, the output has to be taken here, from the fresh
        // engine: the restored instance starts fresh too, while the original would go on from its
        // past. In the other round the original hasn't run yet, and it is processed at the
        // comparison below.
        const auto expected =
            savedBeforeRunning ? std::vector<std::vector<float>> {} : original->process (input, 512);
        auto* saved = original->saveState (folder.string());
        ASSERT_NE (saved, nullptr);

        auto restored = instance (host);
        // With the same values in the ports on both sides, a state that had saved the defaults
        // would be the one thing to make the outputs differ.
        apply (*restored, busy);
        restored->restoreState (saved);
        lilv_state_free (saved);

        // The ports held these values before the restore, so this fails if the state writes
        // anything else into them.
        for (const auto& [symbol, value] : busy)
            EXPECT_EQ (restored->get (symbol), value) << symbol;

        EXPECT_EQ (restored->process (input, 512),
                   savedBeforeRunning ? original->process (input, 512) : expected)
            << "saved before running: " << savedBeforeRunning;
    }

    std::filesystem::remove_all (folder);
}

TEST (Lv2State, AProjectSavedWithVersion1_0_0ReopensWithItsValues)
{
    // The values the fixture holds (see its README).
    const Settings saved {
        { "amount", 55.5f },        { "bitcrush", 12.0f },        { "output", -4.5f },  { "up", 150.0f },
        { "down", 60.0f },          { "lowGain", 3.0f },          { "midGain", -2.5f }, { "highGain", 6.0f },
        { "lowCrossover", 209.7f }, { "highCrossover", 4807.0f }, { "mode", 2.0f }
    };

    Lv2TestHost host (GRUX_TEST_LV2);
    const auto stateFile = std::string (GRUX_TEST_DATA) + "/lv2-state-1.0.0/state.ttl";
    // Without a subject, lilv takes the file itself as the subject of the state. The map has to be
    // the one the instance uses, because the ids in the state mean nothing under another.
    auto* state = lilv_state_new_from_file (host.getWorld(),
                                            const_cast<LV2_URID_Map*> (host.getUrids().mapFeatureData()),
                                            nullptr, stateFile.c_str());
    ASSERT_NE (state, nullptr);

    // Version 1.0.0 had no control ports to save: the host leaves them at
    // their defaults, and the restored state must win over them.
    auto reopened = instance (host);
    reopened->restoreState (state);
    lilv_state_free (state);

    const auto input = noise (2, 6000, 26, 0.6f);
    // The ports still hold their defaults, so equal audio shows that the engine runs on the
    // restored values. Comparing with the VST3 rather than another LV2 instance keeps the expected
    // sound independent of the restore.
    EXPECT_EQ (reopened->process (input, 512), throughVst3 (input, saved, rate));
}

TEST (Lv2Presets, EachIsListedForBothPluginsAndRestoresExactlyItsValues)
{
    Lv2TestHost host (GRUX_TEST_LV2);
    auto* world = host.getWorld();
    auto* map = const_cast<LV2_URID_Map*> (host.getUrids().mapFeatureData());
    auto* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    const auto input = noise (2, 6000, 27, 0.6f);

    for (const auto& uri : { stereoUri, monoUri })
    {
        // The presets a host lists for the plug-in, by label.
        std::map<std::string, std::string> presets;
        auto* related = lilv_plugin_get_related (host.plugin (uri), presetClass);

        LILV_FOREACH (nodes, i, related)
        {
            const auto* preset = lilv_nodes_get (related, i);
            // Has to come before the search for the label: the bundle's manifest may only point to
            // the file with the preset's data, and this call loads it.
            lilv_world_load_resource (world, preset);
            auto* labels = lilv_world_find_nodes (world, preset, label, nullptr);

            // A preset without a label, or with more than one, is left out, and two with the same
            // label share one entry. Either way the count below comes out too small.
            if (lilv_nodes_size (labels) == 1)
                presets[lilv_node_as_string (lilv_nodes_get_first (labels))] = lilv_node_as_uri (preset);

            lilv_nodes_free (labels);
        }

        lilv_nodes_free (related);
        EXPECT_EQ (presets.size(), factory_presets::all.size()) << uri;

        for (const auto& preset : factory_presets::all)
        {
            SCOPED_TRACE (uri + ": " + preset.name);
            // Stops the test before presets[preset.name] below, which would add an empty URI for a
            // name that isn't there.
            ASSERT_EQ (presets.count (preset.name), 1u);
            auto* node = lilv_new_uri (world, presets[preset.name].c_str());
            auto* state = lilv_state_new_from_world (world, map, node);
            lilv_node_free (node);
            ASSERT_NE (state, nullptr);

            auto loaded = instance (host, uri);
            // Moves the ports off their defaults first. A value that the preset fails to restore
            // then stays at the busy one and shows, even where the preset wants the default.
            apply (*loaded, busy);
            loaded->restoreState (state);
            lilv_state_free (state);

            Settings values;

            // The ids in the preset table serve as port symbols, and get() throws if there is no
            // such port. The values are collected on the way for the direct instance below.
            for (const auto& [id, value] : preset.values)
            {
                EXPECT_EQ (loaded->get (id), value) << id;
                values.emplace_back (id, value);
            }

            // ...and the plug-in plays them, as if the host had set each port.
            if (uri == stereoUri)
            {
                // Starts from the defaults, while loaded started from the busy settings. A
                // parameter that the preset leaves out would thus differ between the two. For the
                // mono plug-in only the port values are checked.
                auto direct = instance (host, uri);
                apply (*direct, std::as_const (values));
                EXPECT_EQ (loaded->process (input, 512), direct->process (input, 512));
            }
        }
    }

    // Before the end of the test, where the host frees the world that these nodes belong to.
    lilv_node_free (label);
    lilv_node_free (presetClass);
}

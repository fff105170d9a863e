// The LV2 bundle as LV2 hosts see it, through lilv: its ports exactly, the
// options hosts really send, and no thread of its own.

#include "Lv2TestSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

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
            EXPECT_EQ (port.unit, std::string (e.unit).empty()
                                      ? std::string()
                                      : "http://lv2plug.in/ns/extensions/units#" + std::string (e.unit));
            EXPECT_EQ (has (port, "http://lv2plug.in/ns/ext/port-props#logarithmic"), e.logarithmic);
        }

        auto mode = ports[10];
        EXPECT_TRUE (has (mode, LV2_CORE__integer) && has (mode, LV2_CORE__enumeration));
        std::sort (mode.scalePoints.begin(), mode.scalePoints.end());
        EXPECT_EQ (mode.scalePoints, (std::vector<std::pair<float, std::string>> {
                                         { 0.0f, "SMOOTH" }, { 1.0f, "PUNCH" }, { 2.0f, "DESTROY" } }));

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

        for (size_t i = 13; i < ports.size(); ++i)
        {
            EXPECT_TRUE (ports[i].audio);
            EXPECT_EQ (ports[i].input, i < 13 + channels);
        }

        const auto classes = host.values (uri, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
        EXPECT_NE (std::find (classes.begin(), classes.end(), LV2_CORE__CompressorPlugin), classes.end());
        EXPECT_EQ (host.values (uri, "http://usefulinc.com/ns/doap#license"),
                   std::vector<std::string> { "http://usefulinc.com/doap/licenses/gpl" });
        EXPECT_EQ (host.values (uri, LV2_CORE__minorVersion).size(), 1u);
        EXPECT_EQ (host.values (uri, LV2_CORE__project).size(), 1u);
    }
}

TEST (Lv2Bundle, InstantiatesWithTheOptionsHostsSend)
{
    Lv2TestHost host (GRUX_TEST_LV2);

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
        auto plugin = Lv2TestInstance::create (host, stereoUri, rate, c.options, c.withMap);
        ASSERT_NE (plugin, nullptr);

        // Runs of any length, longer than the announced maximum too.
        const auto output = plugin->process (input, 3000);
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (peak (output, latency), 0.05f);
    }
}

TEST (Lv2Bundle, StartsNoThreadOfItsOwn)
{
    // JUCE's own LV2 glue ran a message thread in every host; ours leaves
    // messages to an open editor and the host's idle calls. JUCE 8 starts
    // its one timer thread with the first timer, the parameter state's own,
    // where JUCE 7 waits for a message loop: that thread is JUCE's, shared by
    // every instance, and nothing else may start.
    const auto threads = []
    { return std::distance (std::filesystem::directory_iterator ("/proc/self/task"), {}); };
    const auto jucesTimerThread = std::string (GRUX_TEST_JUCE_VERSION).rfind ("7.", 0) == 0 ? 0 : 1;
    Lv2TestHost host (GRUX_TEST_LV2);
    const auto before = threads();

    std::vector<std::unique_ptr<Lv2TestInstance>> plugins;

    for (int i = 0; i < 2; ++i)
    {
        plugins.push_back (instance (host));
        apply (*plugins.back(), busy);
        plugins.back()->process (noise (2, 4000, 28, 0.5f), 512);
    }

    EXPECT_EQ (threads(), before + jucesTimerThread);
}

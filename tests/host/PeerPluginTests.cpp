// Settings reach plug-ins that are not ours: Debian's ZaMultiCompX2, an LV2
// plug-in whose parameters are control ports, loaded by its URI through the
// command-line host and through its loading code. Its Master Trim and its
// band switches must change what comes out, and a setting the plug-in does
// not hold is an error.

#include "AudioFiles.h"
#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "ProgramRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::String peerUri = "urn:zamaudio:ZaMultiCompX2";

bool peerIsInstalled()
{
    return juce::File ("/usr/lib/lv2/ZaMultiCompX2.lv2/manifest.ttl").existsAsFile();
}

#define REQUIRE_PEER()                                                                                       \
    ASSERT_TRUE (peerIsInstalled())                                                                          \
        << "ZaMultiCompX2 is missing: install zam-plugins (scripts/dependencies.sh does)"

ProgramRun runHost (const juce::StringArray& arguments)
{
    juce::StringArray command { GRUX_TEST_HOST_EXE };
    command.addArray (arguments);
    return runProgram (command, 120000);
}

/** The output's level against the input's, in dB (the plug-in has no latency). */
double gainDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input)
{
    double out = 0.0, in = 0.0;

    for (int c = 0; c < input.getNumChannels(); ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            out += juce::square ((double)output.getSample (c, i));
            in += juce::square ((double)input.getSample (c, i));
        }

    return 10.0 * std::log10 (out / in);
}
} // namespace

// Preparing JUCE's LV2 hosting makes a new plug-in instance from the control
// ports' state, and a value set before it has reached its port only with a
// processing call; the host has to set it again, or the plug-in runs on its
// old value.
TEST (PeerPlugin, ControlPortValuesSurviveThePreparation)
{
    REQUIRE_PEER();
    PluginHost host;
    auto peer = host.load (peerUri, {}, 48000.0, 512);
    const auto settings = applyParameterAssignments (*peer, { "globalgain=-6" });
    useChannelCount (*peer, 2);
    const auto input = makeNoise (2, 4800, 3, 0.25f);
    const auto output = renderThrough (*peer, input, 48000.0, { 512, false });

    EXPECT_NO_THROW (expectSettingsHeld (settings));
    EXPECT_LT (maxErrorAgainstDelayed (output, input, 0), 0.26f);
    EXPECT_NEAR (gainDb (output, input), -6.0, 0.01);

    // A value taken back behind the user's back is reported, naming the
    // setting and what the plug-in holds instead.
    settings.front().parameter->setValue (settings.front().parameter->getDefaultValue());

    try
    {
        expectSettingsHeld (settings);
        ADD_FAILURE() << "a lost setting passed as held";
    }
    catch (const std::exception& e)
    {
        EXPECT_TRUE (juce::String (e.what()).contains ("did not take --set globalgain=-6")) << e.what();
    }
}

TEST (PeerPlugin, SettingsGivenToTheCommandLineHostChangeTheOutput)
{
    REQUIRE_PEER();
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto in = folder.getFile().getChildFile ("in.wav"), out = folder.getFile().getChildFile ("out.wav");
    const auto input = makeNoise (2, 48000, 8, 0.5f);
    writeFloatWav (in, input, 48000.0);

    const struct
    {
        juce::StringArray settings;
        double expectedGainDb, tolerance;
    } cases[] = {
        { {}, 0.0, 1.0e-5 }, // its bands are off by default: the input passes through
        { { "sym:globalgain=-6" }, -6.0, 0.01 },
        { { "globalgain=-6" }, -6.0, 0.01 },
        { { "toggle1=1", "toggle2=1", "toggle3=1" }, -3.0, 2.5 }, // compressed
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings.joinIntoString (" "));
        juce::StringArray arguments { "render", in.getFullPathName(), out.getFullPathName(), "--plugin",
                                      peerUri };

        for (const auto& setting : c.settings)
            arguments.addArray ({ "--set", setting });

        const auto result = runHost (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto output = readAudioFile (out).samples;
        EXPECT_NEAR (gainDb (output, input), c.expectedGainDb, c.tolerance) << result.output;

        // Its band filters sum back to the input to within a float's rounding.
        if (c.settings.isEmpty())
            EXPECT_LT (maxErrorAgainstDelayed (output, input, 0), 1.0e-6f);
        else
            EXPECT_GT (maxErrorAgainstDelayed (output, input, 0), 0.01f);
    }
}

TEST (PeerPlugin, BenchTellsWhetherThePluginChangedItsInput)
{
    REQUIRE_PEER();
    const struct
    {
        juce::StringArray settings;
        bool changes;
    } cases[] = {
        { {}, false },
        { { "--set", "toggle1=1", "--set", "toggle2=1", "--set", "toggle3=1" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.settings.joinIntoString (" "));
        juce::StringArray arguments { "bench", "--plugin", peerUri, "--seconds", "1" };
        arguments.addArray (c.settings);
        const auto result = runHost (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("Change:")) << result.output;
        EXPECT_EQ (result.output.contains ("the output is the input unchanged"), !c.changes) << result.output;
    }
}

// info --json describes a peer as grux-host loads it: each parameter's
// default, in its own units, lies in its range and maps to its normalised
// default by the range and skew given (here linear: JUCE's LV2 hosting
// spreads a control port's range evenly).
TEST (PeerPlugin, InfoJsonDescribesItsParametersConsistently)
{
    REQUIRE_PEER();
    const auto result = runHost ({ "info", "--json", "--plugin", peerUri });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto parameters = juce::JSON::parse (result.output)["parameters"];
    ASSERT_GT (parameters.size(), 20) << result.output;

    for (const auto& p : *parameters.getArray())
    {
        SCOPED_TRACE (p["id"].toString());
        const double minimum = p["minimum"], maximum = p["maximum"], plain = p["default"]["plain"];
        EXPECT_DOUBLE_EQ ((double)p["skew"], 1.0);
        EXPECT_LE (minimum, plain);
        EXPECT_LE (plain, maximum);
        EXPECT_NEAR ((double)p["default"]["normalised"], (plain - minimum) / (maximum - minimum), 1.0e-6);

        if (p["id"] == "sym:globalgain")
            EXPECT_EQ (juce::String (minimum) + " " + juce::String (maximum), "-12 12");
    }
}

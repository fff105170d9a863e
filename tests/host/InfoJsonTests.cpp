// grux-host info --json, which the real-host scripts read instead of the
// text table: our plug-in's parameters in both formats exactly as the
// parameter table states them, as far as each format carries them.

#include "ParameterValues.h"
#include "ProgramRun.h"
#include "processor/ParameterTable.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::var infoJson (const juce::StringArray& arguments)
{
    juce::StringArray command { GRUX_TEST_HOST_EXE, "info", "--json" };
    command.addArray (arguments);
    const auto result = runProgram (command, 120000);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (result.output);
    EXPECT_TRUE (json.isObject()) << result.output;
    return json;
}

juce::StringArray textsOf (const juce::var& array)
{
    juce::StringArray texts;

    for (const auto& item : *array.getArray())
        texts.add (item.toString());

    return texts;
}

/** What one format tells a host of our parameters. */
struct FormatView
{
    const char* plugin;
    const char* format;
    juce::String (*idOf) (const ParameterDefinition&);
    // JUCE's VST3 wrapper carries the unit, the skew and the rounding to
    // steps through the parameters' texts; LV2 control ports, as JUCE's
    // hosting reads them, are linear, unrounded and without a unit.
    bool carriesUnitSkewAndStep;
};

const FormatView formats[] = {
    { GRUX_TEST_VST3, "VST3",
      [] (const ParameterDefinition& d) { return juce::String (vst3ParameterIdFor (d.id)); }, true },
    { GRUX_TEST_LV2, "LV2", [] (const ParameterDefinition& d) { return "sym:" + juce::String (d.id); },
      false },
};
} // namespace

TEST (InfoJson, DescribesOurParametersAsTheTableStatesThem)
{
    for (const auto& view : formats)
    {
        SCOPED_TRACE (view.format);
        const auto json = infoJson ({ "--plugin", view.plugin });
        ASSERT_TRUE (json.isObject());

        EXPECT_EQ (json["name"].toString(), GRUX_PLUGIN_NAME);
        EXPECT_EQ (json["format"].toString(), view.format);
        EXPECT_EQ ((int)json["latencySamples"], 256);

        for (const auto* direction : { "inputs", "outputs" })
        {
            const auto buses = json["buses"][direction];
            ASSERT_EQ (buses.size(), 1) << direction;
            EXPECT_EQ ((int)buses[0]["channels"], 2) << direction;
        }

        const auto parameters = json["parameters"];
        ASSERT_EQ (parameters.size(), (int)numParameters + 1); // and the host's bypass

        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto& d = *parameter_table::inOrder[i];
            const auto p = parameters[(int)i];
            SCOPED_TRACE (d.id);
            const auto carried = view.carriesUnitSkewAndStep || d.isChoice();
            const auto skew = carried ? d.skew : 1.0f;
            const auto proportion = (d.defaultValue - d.minimum) / (d.maximum - d.minimum);

            EXPECT_EQ ((int)p["index"], (int)i);
            EXPECT_EQ (p["id"].toString(), view.idOf (d));
            EXPECT_EQ (p["name"].toString(), d.name);
            EXPECT_EQ (p["unit"].toString(), view.carriesUnitSkewAndStep ? namesOf (d.unit).label : "");
            EXPECT_EQ ((double)p["minimum"], d.minimum);
            EXPECT_EQ ((double)p["maximum"], d.maximum);
            EXPECT_FLOAT_EQ ((float)(double)p["skew"], skew);
            EXPECT_EQ ((double)p["default"]["plain"], d.defaultValue);
            EXPECT_NEAR ((double)p["default"]["normalised"], std::pow (proportion, skew), 1.0e-6);
            EXPECT_TRUE ((bool)p["automatable"]);
            EXPECT_FALSE ((bool)p["bypass"]);

            if (carried)
                EXPECT_FLOAT_EQ ((float)(double)p["step"], d.step);
            else
                EXPECT_TRUE (p["step"].isVoid()) << juce::JSON::toString (p["step"]);

            if (d.isChoice())
            {
                EXPECT_EQ ((int)p["steps"], d.numChoices);
                EXPECT_EQ (textsOf (p["choices"]), juce::StringArray (d.choices, d.numChoices));
            }
            else
            {
                EXPECT_TRUE (p["steps"].isVoid() && p["choices"].isVoid());
            }
        }

        const auto bypass = parameters[(int)numParameters];
        EXPECT_TRUE ((bool)bypass["bypass"]);
        EXPECT_EQ (textsOf (bypass["choices"]), juce::StringArray ({ "Off", "On" }));
        EXPECT_EQ ((double)bypass["default"]["plain"], 0.0);
    }
}

// JSON is what info alone prints; another command given --json is a
// mistake, not a request to be ignored.
TEST (InfoJson, IsAnOptionOfInfoOnly)
{
    const auto result = runProgram ({ GRUX_TEST_HOST_EXE, "bench", "--json", "--seconds", "0.1" }, 120000);
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("--json is an option of info only")) << result.output;
}

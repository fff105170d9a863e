// The built LV2 bundle, loaded through JUCE's LV2 hosting (lilv) from a
// private folder, so that other installed plug-ins cannot interfere.

#include "OfflineRender.h"
#include "ParameterRecorder.h"
#include "ParameterValues.h"
#include "PluginHost.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const juce::String bundle = GRUX_TEST_LV2;
const juce::String vst3Bundle = GRUX_TEST_VST3;

const juce::StringArray parameterIds { "amount",       "bitcrush",      "output",  "up",
                                       "down",         "lowGain",       "midGain", "highGain",
                                       "lowCrossover", "highCrossover", "mode" };

/** The statements about a parameter in the bundle's description. */
juce::String describedParameter (const juce::String& description, const juce::String& id)
{
    return description.fromFirstOccurrenceOf ("\nplug:" + id + "\n", false, false)
        .upToFirstOccurrenceOf ("\n\n", false, false);
}

/** The LV2 unit for a parameter's unit label. */
juce::String lv2UnitFor (const juce::String& label)
{
    return label == "%" ? "units:pc" : label == "dB" ? "units:db" : label == "Hz" ? "units:hz" : "";
}

/** True when the middle of the parameter's travel is not the middle of its range. */
bool isSkewed (juce::AudioProcessorParameter& parameter)
{
    const auto at = [&] (float normalised)
    { return leadingNumber (parameter.getText (normalised, 64)).value_or (0.0); };
    return std::abs (at (0.5f) - (at (0.0f) + at (1.0f)) / 2.0) > 1.0e-3 * std::abs (at (1.0f) - at (0.0f));
}

void processSilentBlock (juce::AudioProcessor& instance)
{
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    instance.processBlock (block, midi);
}

/** The last value the plug-in reported for each parameter, by ID. */
std::map<juce::String, float> reportedValues (juce::AudioProcessor& instance,
                                              const ParameterRecorder& recorder)
{
    std::map<juce::String, float> values;

    for (const auto& event : recorder.getEvents())
        if (event.kind == ParameterRecorder::Kind::value)
            values[parameterIdOf (*instance.getParameters()[event.parameterIndex])] = event.normalised;

    return values;
}

void expectEveryValueReported (juce::AudioProcessor& instance, const ParameterRecorder& recorder)
{
    const auto values = reportedValues (instance, recorder);

    for (const auto& id : parameterIds)
    {
        auto* parameter = findParameter (instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto reported = values.find (parameterIdOf (*parameter));
        ASSERT_NE (reported, values.end()) << id << " was not reported";
        EXPECT_NEAR (reported->second, parameter->getValue(), 1.0e-6f) << id;
    }
}
} // namespace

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

// The wrapper tells the host a value only when it changes, and hosts that do
// not read the bundle's defaults ask for the values instead, a question JUCE's
// wrapper leaves unanswered. The plug-in therefore reports every value when it
// is instantiated and after each restore, so the host always holds them.
TEST (Lv2Hosting, ReportsEveryValueWhenInstantiatedAndAfterARestore)
{
    PluginHost host;
    auto instance = host.load (bundle, {}, 48000.0, 64);
    ASSERT_NE (instance, nullptr);
    useChannelCount (*instance, 2);
    instance->prepareToPlay (48000.0, 64);

    ParameterRecorder recorder (*instance);
    processSilentBlock (*instance);
    expectEveryValueReported (*instance, recorder);

    // A state in which only the amount differs from what the plug-in runs
    // with: a restore changes one value and must still report all of them.
    auto* amount = findParameter (*instance, "amount");
    ASSERT_NE (amount, nullptr);
    amount->setValueNotifyingHost (0.25f);
    processSilentBlock (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    amount->setValueNotifyingHost (0.7f);
    processSilentBlock (*instance);

    recorder.clear();
    instance->setStateInformation (state.getData(), (int)state.getSize());
    processSilentBlock (*instance);
    expectEveryValueReported (*instance, recorder);
    EXPECT_NEAR (amount->getValue(), 0.25f, 1.0e-6f);

    instance->releaseResources();
}

// What a host shows about each parameter and where it files the plug-in come
// from the bundle's description. Units and scales are checked against the
// parameters as the VST3 presents them, so the two formats cannot drift apart.
TEST (Lv2Hosting, DescriptionGivesUnitsScalesAndClass)
{
    const auto description = juce::File (bundle).getChildFile ("dsp.ttl").loadFileAsString();
    PluginHost host;
    auto vst3 = host.load (vst3Bundle, {}, 44100.0, 512);
    ASSERT_NE (vst3, nullptr);

    for (const auto& id : parameterIds)
    {
        auto* parameter = findParameter (*vst3, id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto described = describedParameter (description, id);
        ASSERT_TRUE (described.contains ("a lv2:Parameter")) << id;

        const auto unit = lv2UnitFor (parameter->getLabel());
        EXPECT_EQ (described.contains ("units:unit"), unit.isNotEmpty()) << id;
        EXPECT_TRUE (unit.isEmpty() || described.contains ("units:unit " + unit)) << id;
        EXPECT_EQ (described.contains ("pprop:logarithmic"), isSkewed (*parameter)) << id;
    }

    // Empty maintainer addresses would resolve to the description file itself.
    EXPECT_FALSE (description.contains ("<>"));

    // Through a real LV2 host: the plug-in's class, and the mode as three
    // whole-numbered values with their names.
    auto lv2 = host.load (bundle, {}, 44100.0, 512);
    ASSERT_NE (lv2, nullptr);
    EXPECT_EQ (lv2->getPluginDescription().category, "Compressor Plugin");
    auto* mode = findParameter (*lv2, "mode");
    ASSERT_NE (mode, nullptr);
    EXPECT_TRUE (mode->isDiscrete());
    EXPECT_EQ (mode->getNumSteps(), 3);
    EXPECT_TRUE (describedParameter (description, "mode").contains ("rdfs:range atom:Int"));
}

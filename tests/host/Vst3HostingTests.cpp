// The built VST3 as a host sees it: loaded from its bundle through the
// module's entry points with JUCE's hosting classes, never linked in.

#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginFacts.h"
#include "PluginHost.h"
#include "TestSignals.h"

#include <GruxIdentity.h>
#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace
{
// Most of these tests read one set of facts, gathered once from the bundle, and compare it with
// fixed values. The tests of state and audio load instances of their own through the shared host,
// so the settings and processing of one do not reach another. One test goes past JUCE's hosting
// layer to the component's own interface, to reach the plug-in while no processing is set up.
const juce::String bundle = GRUX_TEST_VST3;

// The position counts: the parameter test pairs this list by index with its tables of names and
// defaults and with the order in which the plug-in lists its parameters. The wrapper's bypass is
// left out.
const char* const parameterIds[] = { "amount",       "bitcrush",      "output",  "up",
                                     "down",         "lowGain",       "midGain", "highGain",
                                     "lowCrossover", "highCrossover", "mode" };

// GoogleTest builds a new fixture object for each test, so the host and the facts are static to be
// shared. The tests only read the facts.
class Vst3Hosting : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The host comes first because gathering the facts needs it; the teardown goes the other
        // way round.
        host = std::make_unique<PluginHost>();
        facts = std::make_unique<PluginFacts> (gatherPluginFacts (*host, bundle, {}));
    }

    static void TearDownTestSuite()
    {
        facts.reset();
        host.reset();
    }

    // Gives the caller a separate instance, so parameters can be changed without touching the
    // facts.
    std::unique_ptr<juce::AudioPluginInstance> load() { return host->load (bundle, {}, 44100.0, 512); }

    static std::unique_ptr<PluginHost> host;
    static std::unique_ptr<PluginFacts> facts;
};

std::unique_ptr<PluginHost> Vst3Hosting::host;
std::unique_ptr<PluginFacts> Vst3Hosting::facts;

// Builds an id from eight given bytes followed by eight character codes. The list must not hold
// more than eight, or the codes overwrite the rest; a shorter one leaves zeros in between. AB CD
// EF 01 91 82 FA EB becomes those bytes, then 4D 6C 76 41 4D 67 72 58.
std::array<uint8_t, 16> classId (std::initializer_list<uint8_t> first8)
{
    std::array<uint8_t, 16> id {};
    std::copy (first8.begin(), first8.end(), id.begin());
    const char* codes = "MlvAMgrX"; // manufacturer code, then plug-in code
    std::copy (codes, codes + 8, id.begin() + 8);
    return id;
}

/** Calls the VST3 component's process directly, the way a careless host
    might before activating it or after deactivating it: buses switched on,
    but no processing set up. The output starts out as noise, so that
    leaving it untouched does not pass for silence. */
juce::AudioBuffer<float> processThroughComponent (juce::AudioPluginInstance& instance,
                                                  juce::AudioBuffer<float> buffer)
{
    // JUCE hands out the component through a visitor only. The pointer stays null if the instance
    // is not a VST3, and it is borrowed, so it is not released here.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance.getExtensions (visitor);
    using namespace Steinberg;
    visitor.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    visitor.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    void* pointer = nullptr;
    // A successful query adds a reference, which the release after processing gives back.
    EXPECT_EQ (visitor.component->queryInterface (Vst::IAudioProcessor_iid, &pointer), kResultOk);
    auto* processor = static_cast<Vst::IAudioProcessor*> (pointer);

    // The input is a copy and the output keeps the noise itself, so the plug-in does not work in
    // place.
    juce::AudioBuffer<float> input (buffer);
    Vst::AudioBusBuffers in {}, out {};
    in.numChannels = out.numChannels = buffer.getNumChannels();
    in.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
    out.channelBuffers32 = const_cast<float**> (buffer.getArrayOfWritePointers());

    // The constructor leaves the fields not set below null: no parameter changes, no events, no
    // process context.
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = buffer.getNumSamples();
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    // The result code is ignored, since a refusal is allowed; callers judge by the samples.
    processor->process (data);
    processor->release();
    return buffer;
}
} // namespace

TEST_F (Vst3Hosting, IdentityIsTheConfiguredOne)
{
    const auto& d = facts->description;
    EXPECT_EQ (d.name, GRUX_PLUGIN_NAME);
    EXPECT_EQ (d.manufacturerName, GRUX_VENDOR);
    EXPECT_EQ (d.version, GRUX_VERSION);
    EXPECT_EQ (d.category, "Fx|Dynamics");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (facts->acceptsMidi, false);
    EXPECT_EQ (facts->producesMidi, false);
}

TEST_F (Vst3Hosting, FactoryListsTheClassesUnderTheirDerivedIds)
{
    // The next line dereferences the module facts, so the test has to stop here if there are none.
    ASSERT_TRUE (facts->module.has_value());
    const auto& m = *facts->module;
    EXPECT_TRUE (m.exportedEntryPoints.contains ("GetPluginFactory"));
    // An exact count makes an extra entry point fail as well as a missing one.
    EXPECT_EQ (m.exportedEntryPoints.size(), 3) << m.exportedEntryPoints.joinIntoString (", ");
    EXPECT_EQ (m.vendor, GRUX_VENDOR);
    EXPECT_EQ (m.url, "");
    EXPECT_EQ (m.email, "");
    EXPECT_NE (m.factoryFlags & Steinberg::PFactoryInfo::kUnicode, 0);

    struct Expected
    {
        const char* category;
        const char* subCategories;
        std::array<uint8_t, 16> id;
    };

    std::vector<Expected> expected {
        { "Audio Module Class", "Fx|Dynamics", classId ({ 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB }) },
        { "Component Controller Class", "Fx|Dynamics",
          classId ({ 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD }) },
    };

#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's wrapper adds a compatibility class; JUCE 7 has none.
    ASSERT_EQ (m.classes.size(), 3u);
#else
    ASSERT_EQ (m.classes.size(), 2u);
#endif

    // Classes are found by category, so their order in the factory does not matter. JUCE 8's extra
    // class is counted above but has no entry here.
    for (const auto& e : expected)
    {
        const auto found = std::find_if (m.classes.begin(), m.classes.end(),
                                         [&] (const auto& c) { return c.category == e.category; });
        ASSERT_NE (found, m.classes.end()) << e.category;
        EXPECT_EQ (found->name, GRUX_PLUGIN_NAME);
        EXPECT_EQ (found->vendor, GRUX_VENDOR);
        EXPECT_EQ (found->version, GRUX_VERSION);
        EXPECT_EQ (found->subCategories, e.subCategories);
        EXPECT_EQ (found->classFlags, 0u);
        EXPECT_EQ (found->cardinality, Steinberg::PClassInfo::kManyInstances);
#if !JUCE_WINDOWS
        // Windows hosts see the first eight bytes in COM order; the codes stay last.
        EXPECT_EQ (classIdToString (found->classId), classIdToString (e.id)) << e.category;
#endif
    }
}

// Each bus becomes one line of text, such as "Input Stereo 2", so a single comparison covers the
// number of buses, their names, layouts and channel counts, and whether they start enabled.
TEST_F (Vst3Hosting, OffersStereoBusesWithoutEventBuses)
{
    const auto described = [] (const std::vector<PluginFacts::Bus>& buses)
    {
        juce::StringArray texts;

        for (const auto& bus : buses)
            texts.add (bus.name + " " + bus.layout + " " + juce::String (bus.channels) +
                       (bus.enabledByDefault ? "" : " off by default"));

        return texts;
    };

    EXPECT_EQ (described (facts->inputBuses), juce::StringArray ({ "Input Stereo 2" }));
    EXPECT_EQ (described (facts->outputBuses), juce::StringArray ({ "Output Stereo 2" }));
    EXPECT_EQ (facts->eventInputBuses, 0);
    EXPECT_EQ (facts->eventOutputBuses, 0);
}

TEST_F (Vst3Hosting, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE (facts->layouts.empty());

    for (const auto& layout : facts->layouts)
    {
        // VST3 lets a host switch a bus off whatever the plug-in says (the
        // wrapper then feeds it silence), so those layouts are not the plug-in's to refuse.
        if (layout.name.contains ("disabled"))
            continue;

        // Both sides must match: "Mono -> Stereo" has to be refused although each side is
        // acceptable alone.
        const auto shouldAccept = layout.name == "Mono -> Mono" || layout.name == "Stereo -> Stereo";
        EXPECT_EQ (layout.accepted, shouldAccept) << layout.name;
    }
}

TEST_F (Vst3Hosting, ReportsLatencyAndTail)
{
    EXPECT_EQ (facts->latencySamples, 256);
    EXPECT_EQ (facts->vst3TailSamplesBeforeSetup, 513u);
    ASSERT_EQ (facts->tails.size(), 2u);
    // The tail is a fixed number of samples, so its length in seconds depends on the rate: 513 /
    // 44100 is about 0.01163, and the 0.0106875 below is 513 / 48000.
    EXPECT_NEAR (facts->tails[0].seconds, 513.0 / 44100.0, 1.0e-9);
    EXPECT_NEAR (facts->tails[1].seconds, 0.0106875, 1.0e-9);
}

TEST_F (Vst3Hosting, ShowsTheElevenParametersAndTheWrappersBypass)
{
    ASSERT_EQ (facts->parameters.size(), 12u);

    // In the order of parameterIds. Mode's 0.5 is the choice midway between SMOOTH at 0 and
    // DESTROY at 1.
    const float normalisedDefaults[] = { 0.7f, 0.0f, 0.5f,     0.5f,     0.5f, 0.5f,
                                         0.5f, 0.5f, 0.37011f, 0.61737f, 0.5f };
    const char* names[] = {
        "Amount",        "Bitcrush",      "Output",         "Upward compression", "Downward compression",
        "Low band gain", "Mid band gain", "High band gain", "Low crossover",      "High crossover",
        "Mode"
    };

    // Stops before index 11, the bypass, which is checked on its own at the end.
    for (size_t i = 0; i < 11; ++i)
    {
        const auto& p = facts->parameters[i];
        SCOPED_TRACE (parameterIds[i]);
        // The id is a hash of the text id, each character added to 31 times the sum so far: "up"
        // gives 117 * 31 + 112 = 3739.
        EXPECT_EQ (p.id, juce::String (vst3ParameterIdFor (parameterIds[i])));
        EXPECT_EQ (p.name, names[i]);
        EXPECT_NEAR (p.defaultNormalised, normalisedDefaults[i], 1.0e-5f);
        EXPECT_TRUE (p.automatable);
        EXPECT_FALSE (p.bypass);
    }

    // The hashing rule, pinned by a value worked out by hand.
    EXPECT_EQ (facts->parameters[3].id, "3739");
    EXPECT_EQ (facts->parameters[10].defaultText, "PUNCH");
    EXPECT_EQ (facts->parameters[10].minimumText, "SMOOTH");
    EXPECT_EQ (facts->parameters[10].maximumText, "DESTROY");
    EXPECT_EQ (facts->parameters[8].label, "Hz");
    EXPECT_TRUE (facts->parameters[11].bypass);
}

TEST_F (Vst3Hosting, IsSilentBeforeActivationAndAfterRelease)
{
    auto instance = load();
    const auto noise = makeNoise (2, 512, 31);

    // The output buffer started as noise, so an exact zero means that the plug-in wrote silence.
    EXPECT_EQ (processThroughComponent (*instance, noise).getMagnitude (0, 512), 0.0f);

    instance->prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    auto running = noise;
    instance->processBlock (running, midi);
    // Shows that the instance does play once prepared; otherwise a plug-in that is silent
    // throughout would pass. The block of 512 is longer than the latency of 256, so sound can come
    // out within it.
    EXPECT_GT (running.getMagnitude (0, 512), 0.0f);
    instance->releaseResources();

    EXPECT_EQ (processThroughComponent (*instance, noise).getMagnitude (0, 512), 0.0f);
}

TEST_F (Vst3Hosting, StateSavedByOneInstanceRestoresIntoAnother)
{
    auto first = load();
    applyParameterAssignments (*first,
                               { "amount=25", "output=-3.5", "lowCrossover=250", "mode=DESTROY", "up=180" });
    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = load();
    second->setStateInformation (state.getData(), (int)state.getSize());

    // Compares all eleven, so a parameter left at its default must also survive the round trip.
    for (const auto* id : parameterIds)
    {
        const auto a = findParameter (*first, id)->getValue();
        const auto b = findParameter (*second, id)->getValue();
        EXPECT_NEAR (a, b, 1.0e-6f) << id;
    }

    // Equal values alone would also result if both instances had ignored the settings; these texts
    // show that they were taken.
    EXPECT_EQ (findParameter (*second, "mode")->getCurrentValueAsText(), "DESTROY");
    EXPECT_EQ (findParameter (*second, "lowCrossover")->getCurrentValueAsText(), "250.0");
}

TEST_F (Vst3Hosting, ProcessesWithTheLatencyItReports)
{
    auto instance = load();
    applyParameterAssignments (*instance, { "amount=0" });
    useChannelCount (*instance, 2);

    const auto input = makeNoise (2, 4000, 32);
    const auto output = renderThrough (*instance, input, 48000.0, { 100, false });
    // With amount at 0 the output is the input delayed, so an error here means a delay other than
    // the 256 reported or a changed signal.
    EXPECT_LT (maxErrorAgainstDelayed (output, input, 256), 1.0e-6f);

    const auto compensated = renderThrough (*instance, input, 48000.0, { 333, true });
    // The 4000 input samples plus the tail of 513. With the latency compensated, the input lines
    // up at delay 0.
    ASSERT_EQ (compensated.getNumSamples(), 4000 + 513);
    EXPECT_LT (maxErrorAgainstDelayed (compensated, input, 0), 1.0e-6f);
}

#pragma once

#include "ParameterScale.h"
#include "Vst3ModuleInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

class PluginHost;

/** Everything a host learns about a plug-in before and while it runs. */
struct PluginFacts
{
    struct Parameter
    {
        int index = 0;
        juce::String id, name, label;
        juce::String minimumText, maximumText, defaultText;
        float defaultNormalised = 0.0f;
        int numSteps = 0;
        bool discrete = false, automatable = false, bypass = false;
        ParameterScale scale;
    };

    struct Bus
    {
        juce::String name, layout;
        int channels = 0;
        bool enabledByDefault = true;
    };

    struct Layout
    {
        juce::String name;
        bool accepted = false;
    };

    struct Tail
    {
        double sampleRate = 0.0, seconds = 0.0;
    };

    juce::PluginDescription description;
    std::optional<Vst3ModuleInfo> module;
    std::vector<Bus> inputBuses, outputBuses;
    std::optional<int> eventInputBuses, eventOutputBuses;
    /** What the VST3 processor answers for its tail before any processing setup. */
    std::optional<uint32_t> vst3TailSamplesBeforeSetup;
    std::vector<Layout> layouts;
    int latencySamples = 0;
    std::vector<Tail> tails;
    int numPrograms = 0, currentProgram = 0;
    juce::StringArray programNames;
    bool acceptsMidi = false, producesMidi = false;
    std::vector<Parameter> parameters;
};

/** Loads the plug-in and asks it everything a host would. */
PluginFacts gatherPluginFacts (PluginHost& host, const juce::String& plugin, const juce::String& selector);

/** The facts as the text that `info` prints. */
juce::String formatPluginFacts (const PluginFacts& facts);

/** The facts as `info --json` prints them, for scripts: names as in
    PluginFacts, plain values as ParameterScale describes them, and null for
    what the plug-in does not tell. */
juce::var pluginFactsAsJson (const PluginFacts& facts);

/** The bus layouts a host commonly proposes, by name, for checking support. */
std::vector<std::pair<juce::String, juce::AudioProcessor::BusesLayout>>
commonLayouts (const juce::AudioProcessor& plugin);

/** The VST3 component's event bus counts and raw tail, for a hosted VST3. */
struct Vst3ComponentFacts
{
    int eventInputBuses = 0, eventOutputBuses = 0;
    uint32_t tailSamples = 0;
};

std::optional<Vst3ComponentFacts> readVst3ComponentFacts (juce::AudioPluginInstance& instance);

/*
 * Loads a plug-in, puts it through the questions a host asks, and lays the answers out as aligned
 * text. gatherPluginFacts fills one PluginFacts step by step, and formatPluginFacts reads only
 * that struct, so formatting needs no live plug-in. The order of gathering matters: the raw VST3
 * tail is read before any preparation, and the layout probes are undone before latency and tails
 * are measured. commonLayouts supplies the proposals for those probes.
 */
#include "PluginFacts.h"

#include "OfflineRender.h"
#include "ParameterValues.h"
#include "PluginHost.h"

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;
using juce::AudioChannelSet;

PluginFacts::Bus describeBus (const juce::AudioProcessor::Bus& bus)
{
    // This is the layout in force at the time of the call, so a bus that is switched off counts 0
    // channels, whatever it would carry when enabled.
    const auto set = bus.getCurrentLayout();
    return { bus.getName(), set.getDescription(), set.size(), bus.isEnabledByDefault() };
}

juce::String formatBus (const PluginFacts::Bus& bus)
{
    return "\"" + bus.name + "\" " + bus.layout + " (" + juce::String (bus.channels) +
           (bus.channels == 1 ? " channel" : " channels") + ")" +
           (bus.enabledByDefault ? "" : ", off by default");
}

juce::String channelSetName (const AudioChannelSet& set)
{
    // A set without channels gets a fixed word, so that a layout name reads "disabled -> Stereo"
    // however JUCE describes an empty set.
    return set.isDisabled() ? juce::String ("disabled") : set.getDescription();
}

PluginFacts::Parameter describeParameter (juce::AudioProcessorParameter& p,
                                          const juce::AudioProcessor& plugin)
{
    PluginFacts::Parameter facts;
    facts.index = p.getParameterIndex();
    facts.id = parameterIdOf (p);
    facts.name = p.getName (256);
    facts.label = p.getLabel();
    // The range texts are the plug-in's own wording at the normalised ends 0 and 1, cut at 256
    // characters. A parameter that runs backwards therefore has its larger value as minimumText.
    facts.minimumText = p.getText (0.0f, 256);
    facts.maximumText = p.getText (1.0f, 256);
    facts.defaultNormalised = p.getDefaultValue();
    facts.defaultText = p.getText (facts.defaultNormalised, 256);
    facts.numSteps = p.getNumSteps();
    facts.discrete = p.isDiscrete();
    facts.automatable = p.isAutomatable();
    // Compared by address. A plug-in without a bypass parameter returns null here, which matches
    // no parameter.
    facts.bypass = plugin.getBypassParameter() == &p;
    facts.scale = measureParameterScale (p);
    return facts;
}

void checkLayouts (juce::AudioPluginInstance& instance, PluginFacts& facts)
{
    // Kept because asking a hosted plug-in about a layout may involve trying it out. Putting it
    // back at the end lets measureTails prepare the plug-in with the buses it had on entry.
    const auto original = instance.getBusesLayout();

    for (const auto& [name, layout] : commonLayouts (instance))
        facts.layouts.push_back ({ name, instance.checkBusesLayoutSupported (layout) });

    instance.setBusesLayout (original);
}

void measureTails (juce::AudioPluginInstance& instance, PluginFacts& facts)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        // Prepared as for a render, so that formats which report their
        // latency from a processing call have made it known.
        prepareForRender (instance, rate, 512);
        // Each pass overwrites the latency, so the figure kept is the one at 48 kHz, while the
        // tails get an entry for each rate.
        facts.latencySamples = instance.getLatencySamples();
        facts.tails.push_back ({ rate, instance.getTailLengthSeconds() });
        // Ends this preparation before the next pass sets up another sample rate, and leaves the
        // instance released for the questions that follow.
        instance.releaseResources();
    }
}

juce::String yesNo (bool value)
{
    return value ? "yes" : "no";
}
} // namespace

std::vector<std::pair<juce::String, juce::AudioProcessor::BusesLayout>>
commonLayouts (const juce::AudioProcessor& plugin)
{
    const std::pair<AudioChannelSet, AudioChannelSet> pairs[] = {
        { AudioChannelSet::mono(), AudioChannelSet::mono() },
        { AudioChannelSet::stereo(), AudioChannelSet::stereo() },
        { AudioChannelSet::mono(), AudioChannelSet::stereo() },
        { AudioChannelSet::stereo(), AudioChannelSet::mono() },
        { AudioChannelSet::createLCR(), AudioChannelSet::createLCR() },
        { AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic() },
        { AudioChannelSet::create5point1(), AudioChannelSet::create5point1() },
        { AudioChannelSet::create7point1(), AudioChannelSet::create7point1() },
        { AudioChannelSet::disabled(), AudioChannelSet::stereo() },
        { AudioChannelSet::stereo(), AudioChannelSet::disabled() },
    };

    std::vector<std::pair<juce::String, Layout>> result;
    const auto current = plugin.getBusesLayout();

    for (const auto& [in, out] : pairs)
    {
        // Starting from the current layout leaves further buses, such as a side-chain, as they
        // are; only the first input and first output are replaced.
        auto layout = current;

        // Bus 0 must exist on both sides to be replaced. The test gives the same answer for each
        // pair, so a plug-in without input buses, as many instruments are, gets an empty list.
        if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
            continue;

        layout.inputBuses.getReference (0) = in;
        layout.outputBuses.getReference (0) = out;
        result.emplace_back (channelSetName (in) + " -> " + channelSetName (out), layout);
    }

    return result;
}

PluginFacts gatherPluginFacts (PluginHost& host, const juce::String& plugin, const juce::String& selector)
{
    PluginFacts facts;
    // A relative path counts from the working directory, and an absolute one is taken as it is.
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (plugin);

    // The second test keeps a URI that happens to end in .vst3 from being read as a file. For
    // anything but a VST3 bundle the module stays empty and its section is not printed.
    if (PluginHost::isVst3Bundle (bundle) && !PluginHost::looksLikeUri (plugin))
        facts.module = readVst3ModuleInfo (bundle);

    // Throws HostError when nothing matches, when the choice stays ambiguous or when creation
    // fails, so the instance needs no null check below.
    auto instance = host.load (plugin, selector, 44100.0, 512);
    facts.description = instance->getPluginDescription();

    for (int i = 0; i < instance->getBusCount (true); ++i)
        facts.inputBuses.push_back (describeBus (*instance->getBus (true, i)));

    for (int i = 0; i < instance->getBusCount (false); ++i)
        facts.outputBuses.push_back (describeBus (*instance->getBus (false, i)));

    // Has to come before measureTails, which prepares the plug-in; afterwards the tail would no
    // longer be the answer from before setup. The two event bus counts are set together, and the
    // formatters rely on that by testing only the input count.
    if (const auto vst3 = readVst3ComponentFacts (*instance))
    {
        facts.eventInputBuses = vst3->eventInputBuses;
        facts.eventOutputBuses = vst3->eventOutputBuses;
        facts.vst3TailSamplesBeforeSetup = vst3->tailSamples;
    }

    checkLayouts (*instance, facts);
    measureTails (*instance, facts);

    facts.numPrograms = instance->getNumPrograms();
    facts.currentProgram = instance->getCurrentProgram();

    for (int i = 0; i < facts.numPrograms; ++i)
        facts.programNames.add (instance->getProgramName (i));

    facts.acceptsMidi = instance->acceptsMidi();
    facts.producesMidi = instance->producesMidi();

    for (auto* p : instance->getParameters())
        facts.parameters.push_back (describeParameter (*p, *instance));

    return facts;
}

juce::String formatPluginFacts (const PluginFacts& facts)
{
    const auto& d = facts.description;
    juce::String text;
    // Keys fill a 14-character column: "Name:" gets nine spaces after it. An empty key gives a
    // blank column, which continues the entry above.
    const auto line = [&text] (const juce::String& key, const juce::String& value)
    { text << key.paddedRight (' ', 14) << value << "\n"; };

    line ("Name:", d.name);
    line ("Vendor:", d.manufacturerName);
    line ("Version:", d.version);
    line ("Format:", d.pluginFormatName);
    line ("Category:", d.category);
    line ("Identifier:", d.fileOrIdentifier);
    line ("Unique ID:", juce::String::toHexString (d.uniqueId));
    line ("Kind:", d.isInstrument ? "instrument" : "effect");

    if (const auto& m = facts.module)
    {
        line ("Module:", m->binary.getFullPathName());
        line ("Exports:", m->exportedEntryPoints.joinIntoString (", "));
        line ("Factory:", "vendor \"" + m->vendor + "\", url \"" + m->url + "\", e-mail \"" + m->email +
                              "\", flags " + juce::String (m->factoryFlags) +
                              ((m->factoryFlags & 16) != 0 ? " (unicode)" : ""));
        text << "Classes:\n";

        // A cardinality of 0x7fffffff, the largest 32-bit signed value, stands for no limit on
        // instances and is put in words.
        for (const auto& c : m->classes)
            text << "  " << classIdToString (c.classId) << "  \"" << c.category << "\"  name \"" << c.name
                 << "\"  sub-categories \"" << c.subCategories << "\"  vendor \"" << c.vendor
                 << "\"  version \"" << c.version << "\"  sdk \"" << c.sdkVersion << "\"  flags "
                 << (int)c.classFlags << "  cardinality "
                 << (c.cardinality == 0x7fffffff ? juce::String ("many instances")
                                                 : juce::String (c.cardinality))
                 << "\n";
    }

    text << "Buses:\n";

    for (const auto& b : facts.inputBuses)
        text << "  input  " << formatBus (b) << "\n";

    for (const auto& b : facts.outputBuses)
        text << "  output " << formatBus (b) << "\n";

    if (facts.eventInputBuses.has_value())
        line ("Event buses:", juce::String (*facts.eventInputBuses) + " in, " +
                                  juce::String (*facts.eventOutputBuses) + " out");

    text << "Layouts:\n";

    // A name such as "Mono -> Stereo" has 14 characters and gets 16 spaces, which lines up the
    // verdicts. Padding never shortens a longer name.
    for (const auto& l : facts.layouts)
        text << "  " << l.name.paddedRight (' ', 30) << (l.accepted ? "accepted" : "refused") << "\n";

    line ("Latency:", juce::String (facts.latencySamples) + " samples");

    if (facts.vst3TailSamplesBeforeSetup.has_value())
        line ("Tail:", juce::String (*facts.vst3TailSamplesBeforeSetup) +
                           " samples before processing is set up (VST3 getTailSamples)");

    // When the VST3 figure has already taken the "Tail:" key, the measured rows go under it with a
    // blank one. Half a second at 44100 Hz reads "0.5000000 s at 44100 Hz (22050.0 samples)";
    // seven decimals still show a single sample, about 0.0000208 s at 48 kHz.
    for (const auto& t : facts.tails)
        line (facts.vst3TailSamplesBeforeSetup.has_value() ? "" : "Tail:",
              juce::String (t.seconds, 7) + " s at " + juce::String (t.sampleRate, 0) + " Hz (" +
                  juce::String (t.seconds * t.sampleRate, 1) + " samples)");

    juce::StringArray programs;

    for (int i = 0; i < facts.programNames.size(); ++i)
        programs.add (juce::String (i) + " \"" + facts.programNames[i] + "\"");

    // Without programs only the count 0 is printed, since a current program would mean nothing.
    // Two programs read: 2: 0 "Init", 1 "Bass", current 0.
    line ("Programs:", juce::String (facts.numPrograms) +
                           (programs.isEmpty() ? juce::String()
                                               : ": " + programs.joinIntoString (", ") + ", current " +
                                                     juce::String (facts.currentProgram)));
    line ("MIDI:", "input " + yesNo (facts.acceptsMidi) + ", output " + yesNo (facts.producesMidi));

    text << "Parameters (" << (int)facts.parameters.size() << "):\n";

    // Columns as wide as their widest entry (LV2 identifiers are long).
    std::vector<juce::StringArray> rows;
    // The headings are a row like the others, so they count towards the column widths. Their
    // number also sizes the widths array, so each row below must have as many cells.
    rows.push_back ({ "#", "ID", "Name", "Range", "Default", "Normalised" });

    for (const auto& p : facts.parameters)
    {
        const auto unit = p.label.isNotEmpty() ? " " + p.label : juce::String();
        auto range = p.minimumText + " .. " + p.maximumText + unit;

        // Only 2 to 1023 steps are worth showing: JUCE gives continuous parameters a huge default
        // step count, and a single step offers no choice.
        if (p.discrete && p.numSteps > 1 && p.numSteps < 1024)
            range << " (" << p.numSteps << " steps)";

        rows.push_back ({ juce::String (p.index), p.id, p.name, range, p.defaultText + unit,
                          juce::String (p.defaultNormalised, 5) + (p.bypass ? "  (bypass)" : "") +
                              (p.automatable ? "" : "  (not automatable)") });
    }

    std::vector<int> widths ((size_t)rows.front().size(), 0);

    // The 2 is the gap between columns: a longest entry of 9 characters makes a column of 11.
    for (const auto& row : rows)
        for (int i = 0; i < row.size(); ++i)
            widths[(size_t)i] = juce::jmax (widths[(size_t)i], row[i].length() + 2);

    for (const auto& row : rows)
    {
        text << "  ";

        // The last cell is left unpadded, so lines do not end in a run of spaces.
        for (int i = 0; i < row.size(); ++i)
            text << (i + 1 < row.size() ? row[i].paddedRight (' ', widths[(size_t)i]) : row[i]);

        text << "\n";
    }

    return text;
}

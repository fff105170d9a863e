/*
 * Builds the Turtle text that tells LV2 hosts about a stereo and a mono plug-in, their shared
 * editor and the factory presets. Four public functions each return one complete document as a
 * string, and nothing is kept between calls. The documents refer to each other by URI and by the
 * port symbols, so a change to either has to show up the same in each document that uses it. Port
 * numbers, ranges and names come from the tables in lv2_ports and the presets from
 * factory_presets. The helpers append fragments to a shared stream, and some leave a bracket open
 * for the next one to close, so their order matters.
 */
#include "Lv2Description.h"

#include "Lv2Ports.h"
#include "Lv2Uris.h"
#include "presets/FactoryPresets.h"
#include <GruxIdentity.h>

#include <cctype>
#include <sstream>

namespace lv2_description
{
namespace
{
    // Turtle prefixes hold only within one document, so each of the four public functions writes
    // this block first. A new prefix used in a helper has to be declared here too, or a parser
    // rejects the document.
    constexpr const char* prefixes = "@prefix doap:   <http://usefulinc.com/ns/doap#> .\n"
                                     "@prefix foaf:   <http://xmlns.com/foaf/0.1/> .\n"
                                     "@prefix log:    <http://lv2plug.in/ns/ext/log#> .\n"
                                     "@prefix lv2:    <http://lv2plug.in/ns/lv2core#> .\n"
                                     "@prefix opts:   <http://lv2plug.in/ns/ext/options#> .\n"
                                     "@prefix param:  <http://lv2plug.in/ns/ext/parameters#> .\n"
                                     "@prefix pg:     <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                     "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                     "@prefix pset:   <http://lv2plug.in/ns/ext/presets#> .\n"
                                     "@prefix rdf:    <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                     "@prefix rdfs:   <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                     "@prefix state:  <http://lv2plug.in/ns/ext/state#> .\n"
                                     "@prefix ui:     <http://lv2plug.in/ns/extensions/ui#> .\n"
                                     "@prefix units:  <http://lv2plug.in/ns/extensions/units#> .\n"
                                     "@prefix urid:   <http://lv2plug.in/ns/ext/urid#> .\n\n";

    /** A number in plain decimal notation with as few decimals as read back
        the same float. */
    std::string number (float value)
    {
        std::string text;

        // Tries one decimal first and stops at the first text that reads back as the same float:
        // 0.25 fails with one decimal and gives "0.25" with two, while 120 gives "120.0" at once.
        // If none reads back, the text with nine decimals stands.
        for (int decimals = 1; decimals <= 9; ++decimals)
        {
            std::ostringstream out;
            out << std::fixed;
            out.precision (decimals);
            out << value;
            text = out.str();

            if (std::stof (text) == value)
                break;
        }

        return text;
    }

    // Writes only the inside of a port's brackets. The caller has already opened the bracket, and
    // the separator or the end of the list that follows closes it. The symbol is the parameter's
    // id, which is also how the presets refer to the port.
    void describeParameterPort (std::ostream& out, uint32_t index)
    {
        const auto& definition = lv2_ports::parameterAt (index);
        out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << index << " ;\n"
            << "\t\tlv2:symbol \"" << definition.id << "\" ;\n"
            << "\t\tlv2:name \"" << definition.name << "\" ;\n"
            << "\t\tlv2:default " << number (definition.defaultValue) << " ;\n"
            << "\t\tlv2:minimum " << number (definition.minimum) << " ;\n"
            << "\t\tlv2:maximum " << number (definition.maximum);

        // The unit line is left out when the unit has no LV2 name. Each optional property starts
        // with the semicolon that ends the one before, so any of them can be missing without
        // breaking the statement.
        if (const std::string unit = namesOf (definition.unit).lv2Unit; !unit.empty())
            out << " ;\n\t\tunits:unit units:" << unit;

        // A skewed parameter gives the lower values more of a control's
        // travel, which is what hosts do with a logarithmic port.
        if (definition.skew != 1.0f)
            out << " ;\n\t\tlv2:portProperty pprops:logarithmic";

        if (definition.isChoice())
        {
            out << " ;\n\t\tlv2:portProperty lv2:integer , lv2:enumeration";

            // A choice is sent as its position in the list, counted from 0, so reordering the
            // choices changes what a stored port value means.
            for (int i = 0; i < definition.numChoices; ++i)
                out << " ;\n\t\tlv2:scalePoint [ rdfs:label \"" << definition.choices[i] << "\" ; rdf:value "
                    << i << " ]";
        }

        out << "\n";
    }

    // Opens with the separator that closes the last parameter port, so it has to follow at least
    // one port, and it leaves its own last port, the latency, open for the audio ports.
    void describeSwitchPorts (std::ostream& out)
    {
        out << "\t] , [\n"
            << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << lv2_ports::enabled << " ;\n"
            << "\t\tlv2:symbol \"enabled\" ;\n"
            << "\t\tlv2:name \"Enabled\" ;\n"
            << "\t\tlv2:designation lv2:enabled ;\n"
            << "\t\tlv2:portProperty lv2:toggled , lv2:integer , pprops:notOnGUI ;\n"
            << "\t\tlv2:default 1 ;\n"
            << "\t\tlv2:minimum 0 ;\n"
            << "\t\tlv2:maximum 1\n"
            << "\t] , [\n"
            << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << lv2_ports::latency << " ;\n"
            << "\t\tlv2:symbol \"latency\" ;\n"
            << "\t\tlv2:name \"Latency\" ;\n"
            << "\t\tlv2:designation lv2:latency ;\n"
            << "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
            << "\t\tunits:unit units:frame\n";
    }

    /** A factory preset is for both plug-ins: their ports are the same. */
    void describeAppliesTo (std::ostream& out)
    {
        out << "\tlv2:appliesTo <" << lv2_uris::stereoPlugin << "> , <" << lv2_uris::monoPlugin << "> ;\n";
    }

    const char* channelDesignation (int channels, int channel)
    {
        if (channels == 1)
            return "pg:center";

        return channel == 0 ? "pg:left" : "pg:right";
    }

    void describeAudioPorts (std::ostream& out, const std::string& groupPrefix, int channels)
    {
        for (int direction = 0; direction < 2; ++direction)
        {
            const auto input = direction == 0;
            // The outputs come after a number of inputs that depends on the layout, so their first
            // index is worked out from the channel count, unlike that of the inputs.
            const auto first = input ? lv2_ports::firstAudioInput : lv2_ports::firstAudioOutput (channels);

            for (int channel = 0; channel < channels; ++channel)
            {
                // Symbols count channels from 1 while the indices count from 0: the second input
                // is audio_in_2 at firstAudioInput + 1. This text hides the function of the same
                // name inside the loop.
                const auto number = std::to_string (channel + 1);
                out << "\t] , [\n"
                    << "\t\ta lv2:" << (input ? "Input" : "Output") << "Port , lv2:AudioPort ;\n"
                    << "\t\tlv2:index " << first + (uint32_t)channel << " ;\n"
                    << "\t\tlv2:symbol \"audio_" << (input ? "in_" : "out_") << number << "\" ;\n"
                    << "\t\tlv2:name \"Audio " << (input ? "In " : "Out ") << number << "\" ;\n"
                    << "\t\tpg:group <" << groupPrefix << (input ? "input" : "output") << "> ;\n"
                    << "\t\tlv2:designation " << channelDesignation (channels, channel) << "\n";
            }
        }
    }

    // Each group's URI is the prefix plus "input" or "output", the same spelling that the audio
    // ports and the plug-in's main input and output use to point to it.
    void describeGroups (std::ostream& out, const std::string& groupPrefix, int channels)
    {
        const auto* kind = channels == 1 ? "pg:MonoGroup" : "pg:StereoGroup";

        for (const auto* direction : { "input", "output" })
        {
            const std::string name = direction;
            out << "<" << groupPrefix << name << ">\n"
                << "\ta " << kind << " , pg:" << (name == "input" ? "InputGroup" : "OutputGroup") << " ;\n"
                << "\tlv2:symbol \"" << name << "\" ;\n"
                << "\trdfs:label \"" << (name == "input" ? "Input" : "Output") << "\" .\n\n";
        }
    }

    void describePlugin (std::ostream& out, const char* uri, const char* name, int channels,
                         const Version& version)
    {
        const auto groupPrefix = std::string (uri) + "#";
        // The groups are finished statements of their own, so they have to be written before the
        // plug-in's statement is opened.
        describeGroups (out, groupPrefix, channels);

        out << "<" << uri << ">\n"
            << "\ta lv2:Plugin , lv2:CompressorPlugin ;\n"
            << "\tlv2:project <" << lv2_uris::project << "> ;\n"
            << "\tdoap:name \"" << name << "\" ;\n"
            << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
            << "\trdfs:comment \"Three-band multiband compressor that compresses every band upwards and "
               "downwards at once, with linear-phase crossovers and a bitcrusher. Version "
            << version.full << ".\" ;\n"
            << "\tlv2:minorVersion " << version.minor << " ;\n"
            << "\tlv2:microVersion " << version.micro << " ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , log:log ;\n"
            << "\tlv2:extensionData state:interface ;\n"
            << "\tui:ui <" << lv2_uris::editor << "> ;\n"
            << "\tpg:mainInput <" << groupPrefix << "input> ;\n"
            << "\tpg:mainOutput <" << groupPrefix << "output> ;\n"
            << "\tlv2:port [\n";

        // Relies on the parameter ports being numbered without a gap from firstParameter up to the
        // enabled port.
        for (auto port = lv2_ports::firstParameter; port < lv2_ports::enabled; ++port)
        {
            // The port list has already opened the first bracket, so only later ports need the
            // separator.
            if (port != lv2_ports::firstParameter)
                out << "\t] , [\n";

            describeParameterPort (out, port);
        }

        describeSwitchPorts (out);
        describeAudioPorts (out, groupPrefix, channels);
        out << "\t] .\n\n";
    }
} // namespace

// A host reads this document first and finds the others through the rdfs:seeAlso names, so the
// texts of plugins, editor and presets have to be stored under exactly those file names.
std::string manifest (const std::string& binaryName)
{
    std::ostringstream out;
    out << prefixes;

    for (const auto* uri : { lv2_uris::stereoPlugin, lv2_uris::monoPlugin })
        out << "<" << uri << ">\n"
            << "\ta lv2:Plugin ;\n"
            << "\tlv2:binary <" << binaryName << "> ;\n"
            << "\trdfs:seeAlso <plugins.ttl> .\n\n";

    out << "<" << lv2_uris::editor << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tui:binary <" << binaryName << "> ;\n"
        << "\trdfs:seeAlso <editor.ttl> .\n";

    // Presets are announced here with their type and the plug-ins they apply to, so that a host
    // can list them before it loads their values. The URI has to equal the one that presets
    // writes.
    for (const auto& preset : factory_presets::all)
    {
        out << "\n<" << presetUri (preset.name) << ">\n"
            << "\ta pset:Preset ;\n";
        describeAppliesTo (out);
        out << "\trdfs:seeAlso <presets.ttl> .\n";
    }

    return out.str();
}

std::string plugins (const Version& version)
{
    std::ostringstream out;
    out << prefixes;
    out << "<" << lv2_uris::project << ">\n"
        << "\ta doap:Project ;\n"
        << "\tdoap:name \"" GRUX_PRODUCT "\" ;\n"
        << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
        << "\tdoap:maintainer [ a foaf:Organization ; foaf:name \"" GRUX_VENDOR "\" ] ;\n"
        << "\tdoap:release [ a doap:Version ; doap:revision \"" << version.full << "\" ] .\n\n";

    // Both plug-ins come from the same helper and differ only in URI, name and channel count,
    // which keeps their parameter ports identical and lets one preset serve both.
    describePlugin (out, lv2_uris::stereoPlugin, GRUX_PLUGIN_NAME, 2, version);
    describePlugin (out, lv2_uris::monoPlugin, GRUX_PLUGIN_NAME " (mono)", 1, version);
    return out.str();
}

std::string presets()
{
    std::ostringstream out;
    out << prefixes;

    for (const auto& preset : factory_presets::all)
    {
        out << "<" << presetUri (preset.name) << ">\n"
            << "\ta pset:Preset ;\n";
        describeAppliesTo (out);
        out << "\trdfs:label \"" << preset.name << "\" ;\n"
            << "\trdfs:comment \"" << preset.purpose << "\" ;\n"
            << "\tlv2:port";

        // Values are tied to ports by symbol and not by index, so each id has to be that of a
        // parameter port. The first entry opens the list and later ones are preceded by a comma.
        for (size_t i = 0; i < preset.values.size(); ++i)
            out << (i == 0 ? " [\n" : " , [\n") << "\t\tlv2:symbol \"" << preset.values[i].id << "\" ;\n"
                << "\t\tpset:value " << number (preset.values[i].value) << "\n"
                << "\t]";

        out << " .\n\n";
    }

    return out.str();
}

// Makes the URI by appending a simplified name to the factory preset base: "Warm & Wide 2" ends in
// "warm-wide-2". Names that differ only in case or punctuation would share a URI, so preset names
// have to differ in more than that.
std::string presetUri (const char* presetName)
{
    // Lower-case letters and digits, a dash for each run of anything else.
    std::string uri = lv2_uris::factoryPresets;
    auto dash = false;

    for (const auto* c = presetName; *c != 0; ++c)
    {
        // The cast matters because the character functions are undefined for negative values,
        // which a plain char can hold.
        if (std::isalnum ((unsigned char)*c))
        {
            // A dash is written only once another letter or digit follows, so a run gives a single
            // dash and one at the end gives none. The check for '#' drops a dash that would come
            // straight after the base.
            if (dash && uri.back() != '#')
                uri += '-';

            uri += (char)std::tolower ((unsigned char)*c);
            dash = false;
        }
        else
        {
            dash = true;
        }
    }

    return uri;
}

// Describes the one editor that both plug-ins name in ui:ui. The required features are those the
// editor cannot run without; a host may lack the optional ones.
std::string editor()
{
    std::ostringstream out;
    out << prefixes;
    out << "<" << lv2_uris::editor << ">\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:requiredFeature ui:parent , ui:idleInterface ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , urid:map , opts:options ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize ;\n"
        << "\topts:supportedOption param:sampleRate .\n";
    return out.str();
}
} // namespace lv2_description

#include "Vst3PresetLoading.h"

#include "HostError.h"
#include "Vst3PresetCheck.h"

#include <functional>

namespace
{
// Larger than any preset; a limit keeps a wrong path (a device, a huge file)
// from being read whole.
constexpr juce::int64 largestPresetFile = 64 << 20;

using Vst3Client = juce::ExtensionsVisitor::VST3Client;

/** Runs `use` with the hosted plug-in's VST3 interfaces; false when the
    plug-in is not a VST3. */
bool withVst3Client (juce::AudioPluginInstance& plugin, const std::function<void (const Vst3Client&)>& use)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (const std::function<void (const Vst3Client&)>& f)
            : use (f)
        {
        }

        void visitVST3Client (const Vst3Client& client) override
        {
            use (client);
            visited = true;
        }

        const std::function<void (const Vst3Client&)>& use;
        bool visited = false;
    } visitor (use);

    plugin.getExtensions (visitor);
    return visitor.visited;
}

vst_preset_file::Bytes bytesOf (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    return { bytes, bytes + data.getSize() };
}

/** The class ID of the hosted component, as a preset file states it: read
    from the preset the plug-in's own VST3 interfaces make of its state. */
juce::String componentClassIdOf (const Vst3Client& client)
{
    const auto contents = vst_preset_file::read (bytesOf (client.getPreset())).contents;
    return contents.has_value() ? juce::String (contents->classId) : juce::String();
}

juce::MemoryBlock readWhole (const juce::File& file, const juce::String& name)
{
    if (!file.existsAsFile())
        throw HostError ("the preset " + name + " does not exist");

    if (file.getSize() > largestPresetFile)
        throw HostError ("cannot load the preset " + name + ": it is too large to be a preset file");

    juce::MemoryBlock data;

    if (!file.loadFileAsData (data))
        throw HostError ("cannot read the preset " + name);

    return data;
}
} // namespace

Vst3Preset readVst3PresetFor (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    const auto name = "'" + file.getFullPathName() + "'";
    const auto refuse = [&name] (const juce::String& problem)
    { return HostError ("cannot load the preset " + name + ": " + problem); };

    juce::String pluginClassId;

    if (!withVst3Client (plugin,
                         [&] (const Vst3Client& client) { pluginClassId = componentClassIdOf (client); }))
        throw refuse ("VST3 presets load into VST3 plug-ins, and this one is " +
                      plugin.getPluginDescription().pluginFormatName);

    auto data = readWhole (file, name);
    const auto checked = checkVst3Preset (bytesOf (data), pluginClassId.toStdString());

    if (!checked.contents.has_value())
        throw refuse (checked.problem);

    const juce::String classId (checked.contents->classId);
    return { file.getFullPathName(), classId, std::move (data) };
}

void applyVst3Preset (juce::AudioPluginInstance& plugin, const Vst3Preset& preset)
{
    auto applied = false;
    withVst3Client (plugin, [&] (const Vst3Client& client) { applied = client.setPreset (preset.data); });

    if (!applied)
        throw HostError ("the plug-in refused the preset '" + preset.path + "'");
}

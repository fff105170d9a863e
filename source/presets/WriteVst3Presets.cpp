// Writes the factory presets as VST3 preset files into a folder, at build
// time:
//
//   grux_vst3_presets FOLDER CLASS_ID
//
// CLASS_ID is the VST3 component's (32 hex digits). Each file is named after
// its preset and holds, as the component state, the state block the plug-in's
// own processor saves with the preset's values; the controller state is
// empty, as the plug-in's edit controller keeps no state of its own. Each
// file appears only once it is complete; files of presets no longer in the
// table are removed.

#include "FactoryPresets.h"
#include "VstPresetFile.h"
#include "processor/GruxProcessor.h"
#include "processor/StateBlock.h"

#include <iostream>

namespace
{
constexpr const char* extension = ".vstpreset";

/** The state block the processor saves with the preset's values. */
juce::MemoryBlock stateBlockOf (const FactoryPreset& preset)
{
    GruxProcessor processor;

    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The values a state block holds, checked against the preset's: empty when
    all agree, else what differs. */
juce::String differences (const FactoryPreset& preset, const juce::MemoryBlock& block)
{
    const auto state = StateBlock::read (block.getData(), (int)block.getSize(), StateBlock::stateType);
    juce::String text;

    for (const auto& [id, value] : preset.values)
    {
        const auto saved = state.getChildWithProperty ("id", id).getProperty ("value");

        if (saved.isVoid() || (float)saved != value)
            text << " " << id << " saves as '" << saved.toString() << "', not " << value << ";";
    }

    return text;
}

bool writeFile (const juce::File& file, const vst_preset_file::Bytes& bytes)
{
    const auto partial = file.withFileExtension (".partial");
    return partial.replaceWithData (bytes.data(), bytes.size()) && partial.moveFileTo (file);
}

int fail (const juce::String& message)
{
    std::cerr << "grux_vst3_presets: " << message << "\n";
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3 || !vst_preset_file::isClassId (argv[2]))
    {
        std::cerr << "usage: grux_vst3_presets FOLDER CLASS_ID (32 hex digits)\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (!folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    juce::Array<juce::File> written;

    for (const auto& preset : factory_presets::all)
    {
        const auto block = stateBlockOf (preset);

        if (const auto problem = differences (preset, block); problem.isNotEmpty())
            return fail (juce::String ("the preset \"") + preset.name +
                         "\" would not load as written:" + problem);

        vst_preset_file::Contents contents;
        contents.classId = argv[2];
        const auto* bytes = static_cast<const uint8_t*> (block.getData());
        contents.componentState.assign (bytes, bytes + block.getSize());
        contents.controllerState.emplace();

        const auto file = folder.getChildFile (juce::String (preset.name) + extension);

        if (!writeFile (file, vst_preset_file::write (contents)))
            return fail ("cannot write " + file.getFullPathName());

        written.add (file);
    }

    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + extension))
        if (!written.contains (file) && !file.deleteFile())
            return fail ("cannot remove " + file.getFullPathName());

    return 0;
}

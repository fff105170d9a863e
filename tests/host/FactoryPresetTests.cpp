// The factory presets' VST3 files as hosts load them: read by the
// command-line host's own reader and applied through the built VST3's
// interfaces, after which the plug-in must save exactly the preset's values.

#include "PluginHost.h"
#include "Vst3ModuleInfo.h"
#include "Vst3PresetLoading.h"
#include "presets/FactoryPresets.h"
#include "presets/VstPresetFile.h"
#include "processor/StateBlock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace
{
const juce::File presetFolder { GRUX_TEST_PRESETS };

// The preset's name is also its file name, so renaming a preset means its file must be renamed
// too.
juce::File fileOf (const FactoryPreset& preset)
{
    return presetFolder.getChildFile (juce::String (preset.name) + ".vstpreset");
}

vst_preset_file::Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

// Reports a missing or unreadable file as a non-fatal failure and returns empty contents, since
// gtest's ASSERT macros cannot be used in a function that returns a value. The caller carries on,
// and its own comparisons may then fail as well.
vst_preset_file::Contents contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    auto read = vst_preset_file::read (bytesOf (data));
    EXPECT_TRUE (read.contents.has_value()) << read.problem;
    return read.contents.value_or (vst_preset_file::Contents {});
}

/** The preset the plug-in's own VST3 interfaces make of its current state,
    as a host saves one. */
vst_preset_file::Contents presetOfCurrentState (juce::AudioPluginInstance& plugin)
{
    // JUCE calls back only the visit method for the instance's own format, so for anything but a
    // VST3 the block stays empty.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    } visitor;

    plugin.getExtensions (visitor);
    auto read = vst_preset_file::read (bytesOf (visitor.preset));
    EXPECT_TRUE (read.contents.has_value()) << read.problem;
    return read.contents.value_or (vst_preset_file::Contents {});
}

/** Every parameter at the top of its range: no preset is like that. */
void setEverythingToMaximum (juce::AudioPluginInstance& plugin)
{
    // Values here are normalised, so 1.0 is the top of each range whatever its units.
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable())
            parameter->setValueNotifyingHost (1.0f);
}

// Takes the first audio class the built bundle lists, and gives an empty string if there is none.
juce::String builtComponentClassId()
{
    for (const auto& c : readVst3ModuleInfo (juce::File (GRUX_TEST_VST3)).classes)
        if (c.category == "Audio Module Class")
            return classIdToString (c.classId);

    return {};
}
} // namespace

TEST (FactoryPresets, ThereIsOneVst3FileForEachPresetForTheBuiltComponent)
{
    juce::StringArray expected, found;

    for (const auto& preset : factory_presets::all)
        expected.add (juce::String (preset.name) + ".vstpreset");

    // Takes every file directly in the folder, whatever its extension, so a stray or outdated file
    // fails the comparison just as a missing one does.
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false))
        found.add (file.getFileName());

    // A folder's listing comes in no particular order, so both lists are sorted alike before they
    // are compared.
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
    // Without a minimum, an empty preset table and an empty folder would match and pass.
    EXPECT_GE (expected.size(), 10);

    const auto classId = builtComponentClassId();
    // Stops here when no audio class was found: the empty string has length 0, and every
    // comparison below would be against nothing.
    ASSERT_EQ (classId.length(), 32);

    for (const auto& preset : factory_presets::all)
    {
        const auto contents = contentsOf (fileOf (preset));
        EXPECT_EQ (juce::String (contents.classId), classId) << preset.name;
        // The edit controller keeps no state of its own.
        EXPECT_EQ (contents.controllerState, vst_preset_file::Bytes {}) << preset.name;
    }
}

TEST (FactoryPresets, EachLoadsThroughTheVst3ToExactlyItsValues)
{
    PluginHost host;
    // One instance serves all the presets, so each round starts with the state the one before left
    // behind.
    const auto plugin = host.load (GRUX_TEST_VST3, {}, 44100.0, 512);

    for (const auto& preset : factory_presets::all)
    {
        SCOPED_TRACE (preset.name);
        // A value the preset fails to set now stays at its maximum and shows up below, instead of
        // passing because the previous preset happened to share it.
        setEverythingToMaximum (*plugin);
        applyVst3Preset (*plugin, readVst3PresetFor (*plugin, fileOf (preset)));

        const auto saved = presetOfCurrentState (*plugin);
        const auto state = StateBlock::read (saved.componentState.data(), (int)saved.componentState.size(),
                                             StateBlock::stateType);
        ASSERT_TRUE (state.isValid());
        // The loop below looks up only the preset's own ids. A missing one reads as a void value,
        // which converts to 0 and would match a preset value of 0; the count helps to catch that.
        EXPECT_EQ (state.getNumChildren(), (int)numParameters);

        for (const auto& [id, value] : preset.values)
            EXPECT_EQ ((float)state.getChildWithProperty ("id", id).getProperty ("value"), value) << id;

        // The file holds the state block exactly as the plug-in saves it (the
        // wrapper adds data of its own after the block).
        const auto ours = contentsOf (fileOf (preset)).componentState;
        // std::equal reads as many bytes from the saved state as the file's block has, so the
        // saved state must be at least that long.
        ASSERT_GE (saved.componentState.size(), ours.size());
        EXPECT_TRUE (std::equal (ours.begin(), ours.end(), saved.componentState.begin()));
    }
}

TEST (FactoryPresets, TheReadmesTableShowsEachPresetsValues)
{
    // The README's table of the presets' settings (written by
    // scripts/measure-presets.sh) must say what the presets hold.
    const auto readme =
        juce::File (GRUX_TEST_DATA).getParentDirectory().getParentDirectory().getChildFile ("README.md");
    juce::StringArray lines;
    readme.readLines (lines);
    const auto begin = lines.indexOf ("<!-- preset tables: begin -->");
    // indexOf gives -1 when no line equals the marker exactly; going on would start reading at the
    // README's first line.
    ASSERT_GE (begin, 0) << readme.getFullPathName() << " has no preset tables";

    juce::StringArray shown;

    // The table must follow the marker directly: the first line without a leading bar, even a
    // blank one, ends it.
    for (auto i = begin + 1; i < lines.size() && lines[i].startsWith ("|"); ++i)
        shown.add (lines[i]);

    const auto valueOf = [] (const FactoryPreset& preset, const char* id)
    {
        for (const auto& [presetId, value] : preset.values)
            if (juce::String (presetId) == id)
                return value;

        // Throwing fails the test with the id's name, where a default such as 0 would look like a
        // real setting.
        throw std::runtime_error (std::string ("no value for ") + id);
    };

    juce::StringArray expected {
        "| preset | what it is for | mode | amount | up / down | gains low / mid / high "
        "| crossovers | bitcrush | output |",
        "|---|---|---|---|---|---|---|---|---|"
    };

    for (const auto& preset : factory_presets::all)
    {
        const auto number = [&] (const char* id)
        {
            char text[32];
            // %g drops trailing zeros, so 70.0 becomes "70" and -4.5 stays "-4.5". It keeps six
            // significant digits.
            std::snprintf (text, sizeof (text), "%g", (double)valueOf (preset, id));
            return juce::String (text);
        };

        // The mode is held as a float that serves as an index into the choices, so 1.0 picks the
        // second name.
        expected.add ("| " + juce::String (preset.name) + " | " + preset.purpose + " | " +
                      parameter_table::modeChoices[(size_t)valueOf (preset, "mode")] + " | " +
                      number ("amount") + " % | " + number ("up") + " / " + number ("down") + " % | " +
                      number ("lowGain") + " / " + number ("midGain") + " / " + number ("highGain") +
                      " dB | " + number ("lowCrossover") + " Hz, " + number ("highCrossover") + " Hz | " +
                      number ("bitcrush") + " % | " + number ("output") + " dB |");
    }

    // Compares whole rows as text, so the spacing, the number of rows and their order, that of the
    // preset table, must match too.
    EXPECT_EQ (shown, expected);
}

/*
 * Decides from bytes alone whether a preset file fits a given plug-in. The file is parsed first,
 * then its class ID is compared, and only a preset of the project's own plug-in has its component
 * state examined further. Each step relies on the one before, and the first failure returns a
 * result with no contents and a reason.
 */
#include "Vst3PresetCheck.h"

#include "processor/ParameterTable.h"
#include "processor/StateBlock.h"
#include "vst3/Vst3StateTrailer.h"

#include <algorithm>
#include <cctype>

namespace
{
// Hex digits may differ in case. The four-iterator form of std::equal also makes IDs of different
// length unequal.
bool sameClassId (const std::string& a, const std::string& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (char x, char y)
                       { return std::toupper ((unsigned char)x) == std::toupper ((unsigned char)y); });
}

/** The project's own plug-in's state block, holding only its parameters. */
bool isOurStateBlock (const uint8_t* state, size_t size)
{
    // The cap keeps the size within int range for the cast.
    const auto tree = StateBlock::read (state, (int)std::min<size_t> (size, 1 << 30), StateBlock::stateType);

    if (!tree.isValid() || tree.getNumChildren() == 0)
        return false;

    // One unknown ID or one child without a value rejects the whole block.
    for (const auto& child : tree)
    {
        const auto id = child.getProperty ("id").toString();
        const auto known =
            std::any_of (parameter_table::inOrder.begin(), parameter_table::inOrder.end(),
                         [&id] (const ParameterDefinition* definition) { return id == definition->id; });

        if (!known || !child.hasProperty ("value"))
            return false;
    }

    return true;
}

vst_preset_file::ReadResult refuse (std::string problem)
{
    return { std::nullopt, std::move (problem) };
}
} // namespace

vst_preset_file::ReadResult checkVst3Preset (const vst_preset_file::Bytes& file,
                                             const std::string& pluginClassId)
{
    auto read = vst_preset_file::read (file);

    if (!read.contents.has_value())
        return read;

    const auto& classId = read.contents->classId;

    if (!sameClassId (classId, pluginClassId))
        return refuse ("it is a preset for another plug-in (class ID " + classId + "; this plug-in's is " +
                       pluginClassId + ")");

    // The state format of other plug-ins is their own, so for them a matching class ID is enough.
    if (sameClassId (classId, GRUX_VST3_CLASS_ID))
    {
        const auto& state = read.contents->componentState;
        // The split comes first because it tells where the state block ends; only those
        // `stateSize` bytes are then checked as a block.
        const auto parts = vst3_state_trailer::split (state.data(), state.size());

        if (!parts.has_value())
            return refuse ("its component state is damaged: the VST3 wrapper's data after the state block "
                           "claims more bytes than there are, or cannot be read");

        if (!isOurStateBlock (state.data(), parts->stateSize))
            return refuse ("its component state is not a GRUX! state block");
    }

    return read;
}

#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reading the plug-in's saved state: JUCE's XML block format ("VC2!", the
    text's length, the state tree as UTF-8 XML, a zero byte). */
namespace StateBlock
{
/** The type of the state tree's root. */
inline constexpr const char* stateType = "GRUX_STATE";

/** The state tree held by a block, or an invalid tree when the block is
    damaged (an element naming an attribute twice, two children naming the
    same parameter, or a tree that would not read back the same once saved,
    count as damaged), foreign, or its root
    is not of `stateType` (letter case aside).

    Values that read as NaN are removed from the tree, so the parameters
    they belong to fall back to their defaults instead of becoming NaN. */
juce::ValueTree read (const void* data, int sizeInBytes, const juce::Identifier& stateType);
} // namespace StateBlock

#pragma once

// What the LV2 bundle's plug-ins, their editor and their state are called.
// Hosts store these in their projects: they never change.

#include <GruxIdentity.h>

namespace lv2_uris
{
inline constexpr const char* stereoPlugin = GRUX_LV2_URI;
inline constexpr const char* monoPlugin = GRUX_LV2_MONO_URI;
inline constexpr const char* editor = GRUX_LV2_URI ":UI";

/** Where the factory presets' URIs begin: each ends in a form of its name. */
inline constexpr const char* factoryPresets = GRUX_LV2_URI "/presets#";

/** The state block, as text in JUCE's own base64 form (MemoryBlock::toBase64Encoding). */
inline constexpr const char* stateBlock = GRUX_LV2_URI ":StateString";

/** The project both plug-ins belong to, in their description. */
inline constexpr const char* project = GRUX_LV2_URI "#project";
} // namespace lv2_uris

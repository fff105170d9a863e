#pragma once

// What the LV2 bundle's plug-ins, their editor and their state are called.
// Hosts store these in their projects: they never change.

namespace lv2_uris
{
inline constexpr const char* stereoPlugin = "http://molv.audio/plugins/grux";
inline constexpr const char* monoPlugin = "http://molv.audio/plugins/grux-mono";
inline constexpr const char* editor = "http://molv.audio/plugins/grux:UI";

/** Where the factory presets' URIs begin: each ends in a form of its name. */
inline constexpr const char* factoryPresets = "http://molv.audio/plugins/grux/presets#";

/** The state block, as text in JUCE's own base64 form (MemoryBlock::toBase64Encoding). */
inline constexpr const char* stateBlock = "http://molv.audio/plugins/grux:StateString";
} // namespace lv2_uris

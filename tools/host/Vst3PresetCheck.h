#pragma once

#include "presets/VstPresetFile.h"

#include <string>

/** What a VST3 preset file's bytes hold for the plug-in whose component has
    the class ID `pluginClassId` (32 hex digits), or else why they cannot be
    loaded into it: a short clause. A preset of the project's own plug-in is
    checked the way the plug-in reads it: the VST3 wrapper's trailer after
    the state block first, then the block itself, which must hold only the
    plug-in's parameters. Plain bytes in, nothing applied. */
vst_preset_file::ReadResult checkVst3Preset (const vst_preset_file::Bytes& file,
                                             const std::string& pluginClassId);

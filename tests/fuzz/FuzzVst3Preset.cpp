// Fuzz target: a VST3 preset file's bytes as grux-host --preset takes them:
// checked by the host's reader (the chunk list, the class ID, the VST3
// wrapper's trailer, the state block), and when the check accepts them,
// loaded into the built VST3 module the way JUCE's hosting then loads a
// preset file. Nothing may crash or read outside the file; an accepted
// preset must write back to the same contents and load to finite values in
// range.

#include "DirectVst3Host.h"
#include "FuzzCheck.h"
#include "Vst3PresetCheck.h"

#include <cmath>
#include <cstdlib>

namespace
{
const Vst3ModuleLoad* module = nullptr;
DirectVst3Plugin* plugin = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // One instance loads every preset, as a host's open plug-in does. Kept,
    // since libFuzzer ends with exit().
    module = new Vst3ModuleLoad (juce::File (GRUX_FUZZ_VST3));
    plugin = new DirectVst3Plugin (*module);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const vst_preset_file::Bytes file (data, data + size);
    const auto checked = checkVst3Preset (file, GRUX_VST3_CLASS_ID);

    if (!checked.contents.has_value())
    {
        check (!checked.problem.empty());
        return 0;
    }

    const auto rewritten = vst_preset_file::read (vst_preset_file::write (*checked.contents)).contents;
    check (rewritten.has_value() && rewritten->componentState == checked.contents->componentState &&
           rewritten->controllerState == checked.contents->controllerState);

    plugin->loadPresetFile (file);

    checkNormalised (plugin->values());

    return 0;
}

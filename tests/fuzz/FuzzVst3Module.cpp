// Fuzz target: the built VST3 module through its entry points, given
// arbitrary bytes as the stream of each state call: the component's
// setState, then the controller's setComponentState and setState, of an
// instance that has loaded every input before (as a host loads one project
// after another). Nothing
// may crash or read outside the bytes; every value stays finite and in its
// range; what the component then saves must load into a new instance to the
// same values and save the same again.
//
// Input: one byte for the stream's shape (the low three bits give the
// largest read as a power of two, 0 for no limit; bit 3 hides its size),
// then the state's bytes.

#include "DirectVst3Host.h"
#include "FuzzCheck.h"

#include <cmath>
#include <cstdlib>

namespace
{
const Vst3ModuleLoad* module = nullptr;
DirectVst3Plugin* plugin = nullptr;
DirectVst3Plugin* reloaded = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Two instances for all inputs, as a host keeps the plug-in open while
    // it loads one project after another (JUCE's VST3 wrapper makes an
    // instance slowly: it waits on its message thread). Kept, since libFuzzer
    // ends with exit().
    module = new Vst3ModuleLoad (juce::File (GRUX_FUZZ_VST3));
    plugin = new DirectVst3Plugin (*module);
    reloaded = new DirectVst3Plugin (*module);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return -1;

    const auto largestRead = data[0] & 7;
    const StreamShape shape { largestRead == 0 ? SIZE_MAX : (size_t)1 << largestRead, (data[0] & 8) == 0 };
    const Bytes bytes (data + 1, data + size);

    plugin->setComponentState (bytes, shape);
    plugin->setControllerComponentState (bytes, shape);
    plugin->setControllerState (bytes, shape);

    const auto values = plugin->values();

    checkNormalised (values);

    const auto saved = plugin->componentState();
    check (saved.has_value());

    reloaded->loadComponentState (*saved);
    check (reloaded->values() == values);
    check (reloaded->componentState() == saved);
    return 0;
}

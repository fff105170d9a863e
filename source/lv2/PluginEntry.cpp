// The LV2 entry point: the stereo and the mono plug-in.

#include "Lv2Plugin.h"
#include "Lv2Uris.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

namespace
{
Lv2Plugin& pluginOf (LV2_Handle handle)
{
    // Valid only for handles that instantiate() returned, as the cast checks nothing.
    return *static_cast<Lv2Plugin*> (handle);
}

// The channel count is a template argument because LV2 fixes this signature: each descriptor gets
// its own function, with the count built in.
template <int channels>
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*,
                        const LV2_Feature* const* features)
{
    // Ownership passes to the host here and ends in the descriptor's cleanup function, which
    // deletes the instance. When create() fails, the null handle tells the host so.
    return Lv2Plugin::create (channels, sampleRate, features).release();
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle,
                            uint32_t, const LV2_Feature* const*)
{
    return pluginOf (handle).save (store, stateHandle);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                               LV2_State_Handle stateHandle, uint32_t, const LV2_Feature* const*)
{
    return pluginOf (handle).restore (retrieve, stateHandle);
}

const void* extensionData (const char* uri)
{
    // Static, since the host uses the returned pointer after this call has ended.
    static const LV2_State_Interface stateInterface { saveState, restoreState };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
}

template <int channels>
constexpr LV2_Descriptor descriptorFor (const char* uri)
{
    // The order is that of LV2_Descriptor's fields: connect_port, activate, run, deactivate,
    // cleanup. The lambdas capture nothing, so they convert to plain C function pointers.
    return { uri,
             instantiate<channels>,
             [] (LV2_Handle handle, uint32_t port, void* data) { pluginOf (handle).connect (port, data); },
             [] (LV2_Handle handle) { pluginOf (handle).activate(); },
             [] (LV2_Handle handle, uint32_t frames) { pluginOf (handle).run (frames); },
             [] (LV2_Handle handle) { pluginOf (handle).deactivate(); },
             [] (LV2_Handle handle) { delete &pluginOf (handle); },
             extensionData };
}

const LV2_Descriptor stereo = descriptorFor<2> (lv2_uris::stereoPlugin);
const LV2_Descriptor mono = descriptorFor<1> (lv2_uris::monoPlugin);
} // namespace

// Hosts count up from 0 until they get nullptr, so the indices must stay without gaps.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    switch (index)
    {
        case 0:
            return &stereo;
        case 1:
            return &mono;
        default:
            return nullptr;
    }
}

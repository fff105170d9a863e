// The LV2 editor's entry point: one X11 editor for both plug-ins.

#include "Lv2Editor.h"
#include "Lv2Uris.h"

#include <lv2/ui/ui.h>

#include <cstring>

namespace
{
// Valid only for a handle that instantiate returned, since the cast checks nothing.
Lv2Editor& editorOf (LV2UI_Handle handle)
{
    return *static_cast<Lv2Editor*> (handle);
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget,
                          const LV2_Feature* const* features)
{
    // The host owns the editor from here until it calls the cleanup function below, which deletes
    // it. A refused creation gives a null handle.
    return Lv2Editor::create (write, controller, widget, features).release();
}

const void* extensionData (const char* uri)
{
    // Both interfaces are static because the host keeps using the returned pointers after this
    // call.
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) { return editorOf (handle).idle(); } };
    // The handle member stays null: the host calls this function with the editor's own handle.
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
                                       { return editorOf (handle).hostResized (width, height); } };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;

    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;

    return nullptr;
}

const LV2UI_Descriptor editor {
    lv2_uris::editor,
    instantiate,
    [] (LV2UI_Handle handle) { delete &editorOf (handle); },
    [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    { editorOf (handle).portEvent (port, size, format, buffer); },
    extensionData,
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    // Hosts count up from zero until they get null, so index 1 ends the list.
    return index == 0 ? &editor : nullptr;
}

/*
 * Recognises the context menu click and opens the host's menu for a parameter, found through the
 * editor that encloses the control.
 */
#include "HostContextMenu.h"

bool isContextMenuClick (const juce::MouseEvent& event) noexcept
{
    return event.mods.isPopupMenu();
}

void showHostMenuForParameter (juce::Component& control, const juce::AudioProcessorParameter& parameter)
{
    auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (editor == nullptr)
        return;

    // The position is relative to the editor, not the control.
    if (auto* context = editor->getHostContext())
        if (auto menu = context->getContextMenuForParameter (&parameter))
            menu->showNativeMenu (editor->getMouseXYRelative());
}

/*
 * Runs the plug-in's editor in a window of the host's, on a model of its own. Host values arrive
 * through portEvent and set the model's parameters; edits on screen come back as listener calls
 * and go out through the host's write function. One flag marks a value that came from the host and
 * another a size that did, so that neither is sent back. The host has to keep calling idle, where
 * pending messages are dispatched.
 */
#include "Lv2Editor.h"

#include "ControlPorts.h"
#include "JuceCompat.h"
#include "Lv2Ports.h"

#include <lv2/parameters/parameters.h>

namespace
{
// Enough for a busy editor's messages per idle call, without ever keeping
// the host's own event loop waiting for long.
constexpr int mostMessagesPerIdle = 256;
} // namespace

std::unique_ptr<Lv2Editor> Lv2Editor::create (LV2UI_Write_Function write, LV2UI_Controller controller,
                                              LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
    auto* parentWindow = const_cast<void*> (findFeature (features, LV2_UI__parent));

    // Both are needed: the window is attached to the parent, and edits call the write function
    // without checking it. Touch and resize may be absent.
    if (parentWindow == nullptr || write == nullptr)
    {
        HostLog (features, map).error ("the editor needs a window of the host's to live in (ui:parent)");
        return nullptr;
    }

    std::unique_ptr<Lv2Editor> editor (new Lv2Editor (write, controller, parentWindow, features, map));

    if (widget != nullptr)
        *widget = editor->window.getWindowHandle();

    return editor;
}

Lv2Editor::Lv2Editor (LV2UI_Write_Function writeFunction, LV2UI_Controller hostController, void* parentWindow,
                      const LV2_Feature* const* features, const LV2_URID_Map* map)
    : write (writeFunction)
    , controller (hostController)
    , touch (static_cast<const LV2UI_Touch*> (findFeature (features, LV2_UI__touch)))
    , hostResize (static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize)))
{
    // The crossover display draws the filters for the rate the plug-in runs at.
    if (const auto rate = HostOptions (features, map).number (LV2_PARAMETERS__sampleRate);
        rate && *rate > 0.0)
        model.preparedSampleRate.store (*rate, std::memory_order_relaxed);

    for (auto* parameter : model.getParameters())
        parameter->addListener (this);

    // Created after the sample rate is stored, so the display finds the right rate from the start.
    editor.reset (model.createEditorIfNeeded());
    window.setOpaque (true);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    editor->addComponentListener (this);
    // Set after the first setSize, so it handles only later changes. The flag keeps the editor's
    // resize from being reported to the host as the user's.
    window.onResize = [this]
    {
        const juce::ScopedValueSetter<bool> followingHost (followingHostSize, true);
        editor->setBounds (window.getLocalBounds());
    };
    window.addToDesktop (0, parentWindow);
    window.setVisible (true);

    if (hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, window.getWidth(), window.getHeight());
}

Lv2Editor::~Lv2Editor()
{
    // Cleared first, so that no late window resize reaches an editor already destroyed.
    window.onResize = nullptr;
    editor->removeComponentListener (this);
    editor.reset();
    window.removeFromDesktop();

    for (auto* parameter : model.getParameters())
        parameter->removeListener (this);
}

uint32_t Lv2Editor::portOf (int parameterIndex) const noexcept
{
    // Relies on the model listing its parameters in the order of the port table.
    return lv2_ports::firstParameter + (uint32_t)parameterIndex;
}

void Lv2Editor::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    // Format 0 is LV2's plain float, so other formats and sizes are ignored before the buffer is
    // read.
    if (!lv2_ports::isParameter (port) || format != 0 || size != sizeof (float) || buffer == nullptr)
        return;

    auto* parameter = model.parameters.getParameter (lv2_ports::parameterAt (port).id);
    const auto value = ControlPorts::heldValue (*parameter, *static_cast<const float*> (buffer));

    // The host's value, not an edit: nothing goes back to the host.
    const juce::ScopedValueSetter<bool> fromHost (applyingHostValue, true);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void Lv2Editor::parameterValueChanged (int index, float normalised)
{
    // Setting a parameter calls its listeners before returning, so the flag is still set when a
    // host value arrives here.
    if (applyingHostValue)
        return;

    const auto* parameter = model.getParameters()[index];
    const auto value =
        static_cast<const juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (normalised);
    write (controller, portOf (index), sizeof (float), 0, &value);
}

void Lv2Editor::parameterGestureChanged (int index, bool starting)
{
    if (touch != nullptr)
        touch->touch (touch->handle, portOf (index), starting);
}

int Lv2Editor::idle()
{
    // Stops at the first call that finds no message, or at the limit; the rest wait for the next
    // idle call.
    for (int i = 0; i < mostMessagesPerIdle && compat::dispatchNextPendingMessage(); ++i)
    {
    }

    // Zero tells the host that the editor is still open.
    return 0;
}

int Lv2Editor::hostResized (int width, int height)
{
    // The window's resize callback passes the new size on to the editor.
    window.setSize (width, height);
    return 0;
}

void Lv2Editor::componentMovedOrResized (juce::Component&, bool, bool resized)
{
    // The editor resized itself (its corner was dragged): the window follows,
    // and the host is asked to make room.
    if (!resized || followingHostSize)
        return;

    window.setSize (editor->getWidth(), editor->getHeight());

    if (hostResize != nullptr)
        hostResize->ui_resize (hostResize->handle, window.getWidth(), window.getHeight());
}

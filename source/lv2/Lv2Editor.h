#pragma once

#include "Lv2Features.h"
#include "processor/GruxProcessor.h"

#include <lv2/ui/ui.h>

#include <functional>
#include <memory>

/** The editor in an LV2 host's window. It talks to the plug-in only through
    the port protocol, so a host may run it apart from the plug-in: the
    host's port values move the controls of a model of the parameters (a
    processor that never processes), and every edit of the model goes back
    to the host as a port write, between touch begin and end so that hosts
    record it as automation. It starts no thread: JUCE's messages and window
    events run in the host's idle calls. */
class Lv2Editor : private juce::AudioProcessorParameter::Listener, private juce::ComponentListener
{
public:
    /** A new editor embedded in the host's window, or nullptr (with the reason
        in the host's log) when the host gives no window to embed it in. */
    static std::unique_ptr<Lv2Editor> create (LV2UI_Write_Function write, LV2UI_Controller controller,
                                              LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~Lv2Editor() override;

    /** A control port's new value from the host. */
    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);

    /** Delivers JUCE's pending messages and window events. */
    int idle();

    /** The host gives the window a new size. */
    int hostResized (int width, int height);

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }
    GruxProcessor& getModel() noexcept { return model; }

private:
    Lv2Editor (LV2UI_Write_Function write, LV2UI_Controller controller, void* parentWindow,
               const LV2_Feature* const* features, const LV2_URID_Map* map);

    void parameterValueChanged (int index, float normalised) override;
    void parameterGestureChanged (int index, bool starting) override;
    void componentMovedOrResized (juce::Component& component, bool moved, bool resized) override;

    uint32_t portOf (int parameterIndex) const noexcept;

    /** The child of the host's window that holds the editor. Hosts resize it
        through LV2's resize interface or, as Ardour does, by resizing the X
        window itself; either way the editor fills it. */
    struct EditorWindow : juce::Component
    {
        std::function<void()> onResize;
        void resized() override
        {
            if (onResize)
                onResize();
        }
    };

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Touch* const touch;
    const LV2UI_Resize* const hostResize;
    GruxProcessor model;
    EditorWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool applyingHostValue = false;
    bool followingHostSize = false;
};

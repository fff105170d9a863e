#pragma once

// A real editor in a window of its own on the test display, shown the way a
// host shows it. Only there do its controls have screen-reader handlers, and
// keys and clicks given to its window go the way the window system's do:
// through the window's own event handling, to the focused control.

#include "MessageLoop.h"

#include "editor/GruxEditor.h"
#include "processor/GruxProcessor.h"

#include <functional>

class EditorWindow
{
public:
    explicit EditorWindow (GruxProcessor& processor, int width = GruxEditor::minimumWidth)
        : editor (processor)
    {
        editor.setSize (width, width * GruxEditor::designHeight / GruxEditor::designWidth);
        editor.addToDesktop (0);
        editor.setTopLeftPosition (10, 10);
        editor.setVisible (true);
        runMessageLoopFor (100);
    }

    juce::ComponentPeer& peer() { return *editor.getPeer(); }

    /** Gives the window the keyboard focus, as a click on its frame does;
        the editor takes it, so that no control is focused yet. */
    bool focusWindow()
    {
        for (int i = 0; i < 100 && !peer().isFocused(); ++i)
        {
            editor.grabKeyboardFocus();
            runMessageLoopFor (10);
        }

        // Let the window system's own news of the focus come in now rather
        // than in the middle of a test.
        runMessageLoopFor (200);
        editor.grabKeyboardFocus();
        return peer().isFocused();
    }

    /** Presses and releases a key in the window. */
    void tap (const juce::KeyPress& key)
    {
        peer().handleKeyUpOrDown (true);
        peer().handleKeyPress (key);
        peer().handleKeyUpOrDown (false);
    }

    /** A click of the left button at a point of the panel, in design units. */
    void click (juce::Point<float> onPanel)
    {
        const auto position = onPanel * (float)editor.getWidth() / (float)GruxEditor::designWidth;
        const auto time = juce::Time::currentTimeMillis();

        for (const int buttons : { (int)juce::ModifierKeys::leftButtonModifier, 0 })
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                     juce::ModifierKeys (buttons), juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, time);
    }

    /** The `occurrence`th component named `name`, in the order the panel
        holds them (the band gains' bars come before their faders). */
    juce::Component* find (const juce::String& name, int occurrence = 0)
    {
        juce::Component* found = nullptr;

        std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
        {
            for (auto* child : component.getChildren())
            {
                if (found == nullptr && child->getName() == name && occurrence-- == 0)
                    found = child;
                visit (*child);
            }
        };

        visit (editor);
        return found;
    }

    GruxEditor editor;
};

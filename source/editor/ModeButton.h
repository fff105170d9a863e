#pragma once

#include "DrawingKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace controls
{
/** One keyboard-style key of the mode selector: a cap sunk into a well, lit
    amber and pressed down while selected or held. It never toggles itself:
    the selector sets its toggle state from the parameter. */
class ModeButton : public juce::TextButton
{
public:
    ModeButton (const juce::String& caption, const Typefaces& typefaces);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** Called instead of a click for a context-menu press, which never selects. */
    std::function<void()> onContextMenu;
    /** Called for Left (-1) and Right (+1): the selector moves the choice. */
    std::function<void (int direction)> onStep;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    /** Space or Return choose the key, Left and Right step to a neighbour. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** A radio button, checked while its choice is the selected one. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    const Typefaces* typefaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeButton)
};
} // namespace controls

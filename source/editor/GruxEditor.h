#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class GruxProcessor;

/** The plug-in window. It owns the one Panel, which is drawn at a fixed design
    size, and scales it as a whole to whatever size the window has: the width
    sets the scale, unless a host imposes a window of another shape, in which
    case the whole panel is fitted into the part of the window in view and
    centred there.

    The editor owns the keyboard focus rules. It holds the focus itself while
    no control has it: when its window gets the focus, or a press lands on the
    panel off every control, the editor takes it, so that no control shows a
    focus ring until the keyboard or a click moves the focus there. */
class GruxEditor : public juce::AudioProcessorEditor
{
public:
    class Panel;

    /** The panel's design size, in the units all its drawing is in. */
    static constexpr int designWidth = 900, designHeight = 1400;

    /** The window runs from 45 % to 110 % of the design size, and opens at
        the smallest. */
    static constexpr int minimumWidth = designWidth * 45 / 100, minimumHeight = designHeight * 45 / 100;
    static constexpr int maximumWidth = designWidth * 110 / 100, maximumHeight = designHeight * 110 / 100;

    explicit GruxEditor (GruxProcessor& processorToEdit);
    ~GruxEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

    /** While the editor itself has the focus (no control has), Tab goes to the
        first control and shift-tab to the last. */
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    /** The parameter that the control at a component edits, for hosts that
        ask which parameter is under the mouse; -1 off every control. */
    int getControlParameterIndex (juce::Component& component) override;

private:
    /** Presses on the panel itself, off every control (the editor listens to
        the panel's own mouse events, not to its controls'). */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Takes the keyboard focus from the controls, so that none shows a ring. */
    void unfocusControls();

    /** The part of the editor that its parent leaves in view. */
    juce::Rectangle<int> visibleArea() const;
    void fitPanel();
    void wantTheFocusWhileNoControlHasIt();

    std::unique_ptr<Panel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GruxEditor)
};

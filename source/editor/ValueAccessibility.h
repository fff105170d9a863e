#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The screen-reader side of a part of the editor that shows a value: its
    role, its value interface, and the value-changed notifications it sends
    (counted, so that what screen readers were told can be checked). */
class ValueAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    ValueAccessibilityHandler (juce::Component& componentToWrap, juce::AccessibilityRole roleOfComponent,
                               std::unique_ptr<juce::AccessibilityValueInterface> value,
                               juce::AccessibilityActions actionsOfComponent = {});

    /** Tells screen readers that the value changed. */
    void notifyValueChanged();

    /** How many value changes screen readers have been told of. */
    int getNumValueNotifications() const noexcept { return valueNotifications; }

private:
    int valueNotifications = 0;
};

/** Tells screen readers that the value a component shows changed, if the
    component has a value handler (it has none until it is on the screen). */
void notifyValueChanged (juce::Component& component);

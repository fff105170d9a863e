/*
 * Hands a component's role, value interface and actions to JUCE's handler, and counts each value
 * change as it is announced.
 */
#include "ValueAccessibility.h"

ValueAccessibilityHandler::ValueAccessibilityHandler (
    juce::Component& componentToWrap, juce::AccessibilityRole roleOfComponent,
    std::unique_ptr<juce::AccessibilityValueInterface> value, juce::AccessibilityActions actionsOfComponent)
    : juce::AccessibilityHandler (componentToWrap, roleOfComponent, std::move (actionsOfComponent),
                                  { std::move (value) })
{
}

void ValueAccessibilityHandler::notifyValueChanged()
{
    ++valueNotifications;
    notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void notifyValueChanged (juce::Component& component)
{
    // The cast gives null both for no handler and for a handler of another type, so either is
    // skipped silently.
    if (auto* handler = dynamic_cast<ValueAccessibilityHandler*> (component.getAccessibilityHandler()))
        handler->notifyValueChanged();
}

#include "ValueAccessibility.h"

ValueAccessibilityHandler::ValueAccessibilityHandler (
    juce::Component& component, juce::AccessibilityRole role,
    std::unique_ptr<juce::AccessibilityValueInterface> value, juce::AccessibilityActions actions)
    : juce::AccessibilityHandler (component, role, std::move (actions), { std::move (value) })
{
}

void ValueAccessibilityHandler::notifyValueChanged()
{
    ++valueNotifications;
    notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void notifyValueChanged (juce::Component& component)
{
    if (auto* handler = dynamic_cast<ValueAccessibilityHandler*> (component.getAccessibilityHandler()))
        handler->notifyValueChanged();
}

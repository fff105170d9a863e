/*
 * Gives a slider its keyboard and screen reader control, leaving the drawing, the dragging and the
 * mapping between value and travel to other code. Keys work on the travel and go through
 * keyGesture, which can stay open across events; screen reader values go through
 * setValueAsCompleteGesture, which first closes that gesture. Losing the focus closes it as well.
 */
#include "ParameterSlider.h"

#include "DrawingKit.h"
#include "ParameterLookup.h"
#include "TravelKeys.h"
#include "ValueAccessibility.h"

#include <cmath>

namespace
{
/** The slider's value for screen readers, in the parameter's units. */
class SliderValue : public juce::AccessibilityValueInterface
{
public:
    explicit SliderValue (ParameterSlider& sliderToRead)
        : slider (sliderToRead)
    {
    }

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return slider.getShownValue(); }
    juce::String getCurrentValueAsString() const override { return slider.getValueText(); }
    void setValue (double newValue) override { slider.setValueAsCompleteGesture ((float)newValue); }

    void setValueAsString (const juce::String& text) override
    {
        // Read the way the value is shown: "6.20 kHz" is 6200. A text without
        // a number changes nothing.
        if (!text.containsAnyOf ("0123456789"))
            return;

        // Dropping the other characters also drops thousands commas, so "1,200 Hz" reads as 1200.
        // A number beyond the range is limited later, in setValueAsCompleteGesture.
        const auto number = text.retainCharacters ("0123456789.-+").getDoubleValue();
        const auto thousands = text.containsIgnoreCase ("khz");
        setValue (number * (thousands ? 1000.0 : 1.0));
    }

    AccessibleValueRange getRange() const override
    {
        const auto& range = slider.getEditedParameter().getNormalisableRange();
        return { { range.start, range.end }, slider.getKeyStepSize() };
    }

private:
    ParameterSlider& slider;
};
} // namespace

ParameterSlider::ParameterSlider()
{
    setWantsKeyboardFocus (true);
}

ParameterSlider::~ParameterSlider() = default;

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    std::optional<float> target;

    if (travel_keys::isResetKey (key))
        target = defaultValueOf (getEditedParameter());
    else if (const auto travel = travel_keys::travelAfterKey (key, travelOf (getShownValue())))
        target = valueAtTravel (*travel);
    else
        return false;

    // A value the parameter already has opens no gesture: a key held at the
    // end of the travel sends nothing more.
    auto& parameter = getEditedParameter();
    // Compared on the normalised scale, since getValue reports that one. During a mouse drag the
    // key is still consumed but changes nothing.
    if (!isDragging() && parameter.convertTo0to1 (*target) != parameter.getValue())
        keyGesture.setValue (getAttachment(), key.getKeyCode(), *target);

    return true;
}

bool ParameterSlider::keyStateChanged (bool isKeyDown)
{
    // The release of any key arrives here, not just of the one that set the value, so keyGesture
    // is left to decide.
    if (!isKeyDown)
        keyGesture.endIfKeyIsUp();

    return false; // others may want to hear of the key too
}

void ParameterSlider::focusGained (FocusChangeType)
{
    repaint();
}

void ParameterSlider::focusLost (FocusChangeType)
{
    // The key's release would go to whichever component has the focus next, so the gesture must
    // end here.
    endKeyGesture();
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ParameterSlider::createAccessibilityHandler()
{
    return std::make_unique<ValueAccessibilityHandler> (*this, juce::AccessibilityRole::slider,
                                                        std::make_unique<SliderValue> (*this));
}

void ParameterSlider::setValueAsCompleteGesture (float value)
{
    // A drag has a gesture of its own, and a NaN or infinity has no place in the range.
    if (isDragging() || !std::isfinite (value))
        return;

    endKeyGesture();
    const auto& range = getEditedParameter().getNormalisableRange();
    getAttachment().setValueAsCompleteGesture (juce::jlimit (range.start, range.end, value));
}

float ParameterSlider::getKeyStepSize() const
{
    const auto value = getShownValue();
    const auto travel = travelOf (value);
    const auto up = travel + travel_keys::step;

    // The step is measured at the current position, as equal travel need not mean equal value.
    // Where a step up would pass the end of the travel, as at 1.0, the step down is measured
    // instead.
    return up <= 1.0f ? valueAtTravel (up) - value : value - valueAtTravel (travel - travel_keys::step);
}

void ParameterSlider::shownValueChanged()
{
    notifyValueChanged (*this);
}

void ParameterSlider::endKeyGesture()
{
    keyGesture.end();
}

void ParameterSlider::paintFocusRing (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (hasKeyboardFocus (false))
        drawFocusRing (g, area);
}

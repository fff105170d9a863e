#pragma once

#include "EditsParameter.h"
#include "KeyGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** What every control that moves one parameter along a travel has besides
    its own mouse model: it takes keyboard focus and shows a focus ring while
    it has it, moves by keys (see TravelKeys.h) with one host gesture per key
    press, and tells screen readers about itself: a slider named after its
    parameter, whose value reads as the control shows it ("70 %", "+3.0 dB",
    "120 Hz"), can be set (as one gesture) and is announced whenever it
    changes, whoever changed it.

    The travel runs from 0 to 1 the way the control shows it: the knob's
    sweep, the bar's length, the handle's way along the frequency axis. */
class ParameterSlider : public juce::Component, public EditsParameter
{
public:
    ParameterSlider();
    ~ParameterSlider() override;

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The value in the parameter's units, as the control last heard it. */
    virtual float getShownValue() const = 0;
    /** The value as the control shows it: what screen readers read. */
    virtual juce::String getValueText() const = 0;

    /** Sets a value in the parameter's units, clamped to its range, as one
        complete gesture (what a screen reader does). */
    void setValueAsCompleteGesture (float value);
    /** How much one key step up from the shown value changes it, in the
        parameter's units (one key step down at the top). */
    float getKeyStepSize() const;

    /** To be called whenever the shown value changed, by whatever moved it. */
    void shownValueChanged();
    /** Ends an open key gesture: before a mouse gesture begins, and in the
        derived control's destructor, while its attachment still exists. */
    void endKeyGesture();

protected:
    virtual float travelOf (float value) const = 0;
    virtual float valueAtTravel (float travel) const = 0;
    virtual juce::ParameterAttachment& getAttachment() = 0;
    /** While a mouse drag is open the drag owns the gesture, and keys wait. */
    virtual bool isDragging() const = 0;

    /** The focus ring around `area`, drawn only while the control has
        keyboard focus. */
    void paintFocusRing (juce::Graphics& g, juce::Rectangle<float> area) const;

private:
    KeyGesture keyGesture;

    JUCE_DECLARE_NON_COPYABLE (ParameterSlider)
};

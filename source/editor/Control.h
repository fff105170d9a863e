#pragma once

#include "DrawingKit.h"
#include "ParameterSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace controls
{
/** The editor's control for one float parameter, in one of four looks: a
    rotary knob with a value screen, a long percent bar, a band-gain bar and a
    vertical band-gain fader.

    Every edit goes through the parameter attachment, so a drag from press to
    release is one host gesture, and a double-click reset or a wheel step is a
    complete gesture of its own. The shown value changes only through the
    attachment's callback: host automation, the other control of the same
    band gain and this control's own edits all reach the display the same way.
    Keys, focus and screen readers: see ParameterSlider.
*/
class Control : public ParameterSlider
{
public:
    enum Style : int
    {
        knob = 0,       // rotary knob, value on a small screen below
        percentBar = 1, // long dot-matrix bar with a percent readout
        gainBar = 2,    // shorter dot-matrix bar with a centre mark
        gainFader = 3   // vertical dot-matrix column
    };

    Control (juce::RangedAudioParameter& parameter, const Typefaces& typefaces, Style style,
             juce::String caption, juce::Image knobImage);
    ~Control() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    /** The parameter's value in its own units, as last reported by the attachment. */
    float getValue() const noexcept { return value; }

    juce::RangedAudioParameter& getEditedParameter() const override { return parameter; }
    float getShownValue() const override { return value; }
    juce::String getValueText() const override;

private:
    float travelOf (float value) const override;
    float valueAtTravel (float travel) const override;
    juce::ParameterAttachment& getAttachment() override { return attachment; }
    bool isDragging() const override { return dragging; }

    bool isBar() const noexcept { return style == percentBar || style == gainBar; }
    float normalisedValue() const;
    juce::Rectangle<float> getBarBounds() const;
    void setValueFromBarPosition (const juce::MouseEvent& event);
    void setNormalisedAsPartOfGesture (float normalised);

    void paintKnob (juce::Graphics& g) const;
    void paintBar (juce::Graphics& g) const;
    void paintFader (juce::Graphics& g) const;
    juce::Rectangle<float> getFocusRingArea() const;

    juce::RangedAudioParameter& parameter;
    const Typefaces& typefaces;
    const Style style;
    const juce::String label;
    const juce::Image knobImage;

    float value = 0.0f;
    float dragStartValue = 0.0f;
    float dragStartY = 0.0f;
    float dragStartX = 0.0f;
    bool dragging = false;

    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Control)
};
} // namespace controls

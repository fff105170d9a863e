#pragma once

#include "ParameterSlider.h"

namespace controls
{
class Crossover;

/** One of the crossover display's two handles as a control of its own, for
    the keyboard, screen readers and hosts: a slider named after its
    parameter, one stop of the tab order, moved by keys along the display's
    frequency axis.

    It lies over the whole display and takes the part of it where its handle
    is the nearer one, so a host asking which parameter is under the mouse,
    or a screen reader asking what is at a point, finds this handle there.
    The mouse itself belongs to the display, which gets every mouse event
    and drags the nearer handle. It draws nothing but its focus ring. */
class CrossoverHandle : public ParameterSlider
{
public:
    enum Which
    {
        low = 0,
        high = 1
    };

    CrossoverHandle (Crossover& display, Which which);
    ~CrossoverHandle() override;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    juce::RangedAudioParameter& getEditedParameter() const override;
    float getShownValue() const override;
    juce::String getValueText() const override;

private:
    float travelOf (float frequency) const override;
    float valueAtTravel (float travel) const override;
    juce::ParameterAttachment& getAttachment() override;
    bool isDragging() const override;

    Crossover& display;
    const Which which;

    JUCE_DECLARE_NON_COPYABLE (CrossoverHandle)
};
} // namespace controls

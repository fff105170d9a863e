#include "CrossoverHandle.h"

#include "Crossover.h"

#include <cmath>

namespace controls
{
namespace
{
    // Half the width of the focus ring round a handle's dashed line.
    constexpr float ringHalfWidth = 9.0f;
} // namespace

CrossoverHandle::CrossoverHandle (Crossover& displayToEdit, Which handle)
    : display (displayToEdit)
    , which (handle)
{
    setName (getEditedParameter().getName (100));
    setTitle (getName());
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);

    // The display picks the handle a press drags, and focuses that one.
    setMouseClickGrabsKeyboardFocus (false);
}

CrossoverHandle::~CrossoverHandle()
{
    endKeyGesture();
}

bool CrossoverHandle::hitTest (int x, int)
{
    return display.nearerHandle ((float)x) == which;
}

void CrossoverHandle::mouseDown (const juce::MouseEvent& event)
{
    display.mouseDown (event.getEventRelativeTo (&display));
}

void CrossoverHandle::mouseDrag (const juce::MouseEvent& event)
{
    display.mouseDrag (event.getEventRelativeTo (&display));
}

void CrossoverHandle::mouseUp (const juce::MouseEvent& event)
{
    display.mouseUp (event.getEventRelativeTo (&display));
}

void CrossoverHandle::mouseDoubleClick (const juce::MouseEvent& event)
{
    display.mouseDoubleClick (event.getEventRelativeTo (&display));
}

void CrossoverHandle::paint (juce::Graphics& g)
{
    const auto x = display.frequencyToX (getShownValue());
    paintFocusRing (g, { x - ringHalfWidth, 1.0f, 2.0f * ringHalfWidth, display.getPlotBottom() });
}

juce::RangedAudioParameter& CrossoverHandle::getEditedParameter() const
{
    return display.parameterOf (which);
}

float CrossoverHandle::getShownValue() const
{
    return which == low ? display.getLowFrequency() : display.getHighFrequency();
}

juce::String CrossoverHandle::getValueText() const
{
    return formatFrequency (getShownValue());
}

// The travel is the handle's way along the display's logarithmic axis, so
// that every key step is the same musical interval.
float CrossoverHandle::travelOf (float frequency) const
{
    const auto& range = getEditedParameter().getNormalisableRange();
    return std::log (frequency / range.start) / std::log (range.end / range.start);
}

float CrossoverHandle::valueAtTravel (float travel) const
{
    const auto& range = getEditedParameter().getNormalisableRange();
    return range.start * std::pow (range.end / range.start, travel);
}

juce::ParameterAttachment& CrossoverHandle::getAttachment()
{
    return display.attachmentOf (which);
}

bool CrossoverHandle::isDragging() const
{
    return display.isDragging();
}
} // namespace controls

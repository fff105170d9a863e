#include "Crossover.h"

#include "HostContextMenu.h"
#include "ParameterLookup.h"
#include "engine/SampleRate.h"
#include "processor/GruxProcessor.h"

#include <cmath>

namespace controls
{
namespace
{
    constexpr float lowestShown = 20.0f;   // Hz at the left edge
    constexpr float axisDecades = 1000.0f; // 20 Hz to 20 kHz
    constexpr float fineDragScale = 0.1f;  // handle pixels per mouse pixel with shift
    constexpr float labelHeight = 31.0f;   // below the plot
    constexpr float plotTop = 14.0f;       // where a response of 1 is drawn
    constexpr float largestDrawnResponse = 1.1f;

    /** The parameters of the low and the high handle. */
    const ParameterDefinition* const handleParameters[] = { &parameter_table::lowCrossover,
                                                            &parameter_table::highCrossover };

    /** How high a response is drawn: its magnitude, capped a little above unity.
        A response that is not a number (from a rate no engine runs at) lies flat. */
    float drawnAmplitude (float response)
    {
        return std::isnan (response) ? 0.0f : std::min (std::abs (response), largestDrawnResponse);
    }
} // namespace

juce::String formatFrequency (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String ((int)std::round (frequency)) + " Hz";

    return juce::String (frequency / 1000.0f, 2) + " kHz";
}

Crossover::Crossover (GruxProcessor& processorToShow, const Typefaces& typefacesToUse)
    : processor (processorToShow)
    , typefaces (typefacesToUse)
    , lowAttachment (parameterOf (lowHandle),
                     [this] (float frequency)
                     {
                         lowFrequency = frequency;
                         updateKernels();
                         lowHandleControl.shownValueChanged();
                     })
    , highAttachment (parameterOf (highHandle),
                      [this] (float frequency)
                      {
                          highFrequency = frequency;
                          updateKernels();
                          highHandleControl.shownValueChanged();
                      })
{
    setName ("Crossover frequencies");
    setTitle (getName());
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setMouseClickGrabsKeyboardFocus (false); // a press focuses the handle it drags

    // In the tab order the low handle comes first.
    for (auto* handle : { &lowHandleControl, &highHandleControl })
    {
        handle->setExplicitFocusOrder (handle == &lowHandleControl ? 1 : 2);
        addAndMakeVisible (handle);
    }

    lowAttachment.sendInitialUpdate();
    highAttachment.sendInitialUpdate();
    updateKernels();
}

Crossover::~Crossover()
{
    if (dragging)
        attachmentOf (activeHandle).endGesture();
}

void Crossover::resized()
{
    lowHandleControl.setBounds (getLocalBounds());
    highHandleControl.setBounds (getLocalBounds());
}

float Crossover::getPlotBottom() const
{
    return (float)getHeight() - labelHeight;
}

float Crossover::frequencyToX (float frequency) const
{
    return std::log (frequency / lowestShown) * (float)getWidth() / std::log (axisDecades);
}

float Crossover::xToFrequency (float x) const
{
    const auto t = juce::jlimit (0.0f, 1.0f, x / std::max ((float)getWidth(), 1.0f));
    return lowestShown * std::pow (axisDecades, t);
}

Crossover::Handle Crossover::nearerHandle (float x) const
{
    const auto toLow = std::abs (x - frequencyToX (lowFrequency));
    const auto toHigh = std::abs (x - frequencyToX (highFrequency));

    // A tie, or a distance that is not a number, goes to the high handle.
    return toLow < toHigh ? lowHandle : highHandle;
}

juce::ParameterAttachment& Crossover::attachmentOf (Handle handle)
{
    return handle == lowHandle ? lowAttachment : highAttachment;
}

juce::RangedAudioParameter& Crossover::parameterOf (Handle handle) const
{
    return parameterFor (processor, *handleParameters[handle]);
}

CrossoverHandle& Crossover::controlOf (Handle handle)
{
    return handle == lowHandle ? lowHandleControl : highHandleControl;
}

void Crossover::mouseDown (const juce::MouseEvent& event)
{
    // A press, even one for the host's menu, focuses the handle it is for.
    const auto nearer = nearerHandle (event.position.x);

    if (!dragging)
        controlOf (nearer).grabKeyboardFocus();

    if (isContextMenuClick (event))
    {
        showHostMenuForParameter (*this, parameterOf (nearer));
        return;
    }

    if (dragging)
        return;

    // The handle is picked even on the second press of a double-click, so
    // that the reset goes to the handle nearest the click.
    activeHandle = nearer;

    if (event.getNumberOfClicks() > 1)
        return;

    for (auto handle : { lowHandle, highHandle })
        controlOf (handle).endKeyGesture();

    dragStartX = event.position.x;
    dragStartFrequency = activeHandle == lowHandle ? lowFrequency : highFrequency;
    attachmentOf (activeHandle).beginGesture();
    dragging = true;
    setFrequencyFromPosition (event);
}

void Crossover::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging)
        setFrequencyFromPosition (event);
}

void Crossover::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;

    attachmentOf (activeHandle).endGesture();
    dragging = false;
}

void Crossover::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isContextMenuClick (event) || dragging)
        return;

    controlOf (activeHandle).endKeyGesture();
    attachmentOf (activeHandle).setValueAsCompleteGesture (defaultValueOf (parameterOf (activeHandle)));
}

void Crossover::setFrequencyFromPosition (const juce::MouseEvent& event)
{
    // With shift the handle moves a tenth of the mouse's way from where it
    // was at mouse-down; without, it jumps to the mouse.
    const auto x = event.mods.isShiftDown()
                       ? frequencyToX (dragStartFrequency) + (event.position.x - dragStartX) * fineDragScale
                       : event.position.x;
    const auto& range = parameterOf (activeHandle).getNormalisableRange();
    attachmentOf (activeHandle)
        .setValueAsPartOfGesture (juce::jlimit (range.start, range.end, xToFrequency (x)));
}

void Crossover::designKernels()
{
    sampleRate = processor.preparedSampleRate.load (std::memory_order_relaxed);
    const auto rate = usableSampleRate (sampleRate);
    designLowPass (lowKernel, rate, lowFrequency);
    designLowPass (highKernel, rate, highFrequency);
}

void Crossover::updateKernels()
{
    designKernels();
    repaint();
}

void Crossover::paint (juce::Graphics& g)
{
    // A NaN on either side counts as a new rate.
    if (!(processor.preparedSampleRate.load (std::memory_order_relaxed) == sampleRate))
        designKernels();

    const auto plotBottom = getPlotBottom();
    paintResponses (g, plotBottom);
    paintHandle (g, lowFrequency, plotBottom);
    paintHandle (g, highFrequency, plotBottom);

    const auto w = (float)getWidth();
    drawScreenText (typefaces, g, formatFrequency (lowFrequency),
                    { 0.0f, plotBottom + 5.0f, w * 0.5f, 26.0f }, 20.0f, inkColour,
                    juce::Justification::centred);
    drawScreenText (typefaces, g, formatFrequency (highFrequency),
                    { w * 0.5f, plotBottom + 5.0f, w * 0.5f, 26.0f }, 20.0f, inkColour,
                    juce::Justification::centred);
}

void Crossover::paintResponses (juce::Graphics& g, float plotBottom)
{
    response.update (lowKernel, highKernel, usableSampleRate (sampleRate), getWidth());
    const auto points = response.getNumPoints();

    if (points == 0)
        return;

    // The bands exactly as the engine splits them: low = L, mid = H - L, high = 1 - H.
    const std::function<float (int)> bands[] = {
        [this] (int j) { return response.lowAt (j); },
        [this] (int j) { return response.highAt (j) - response.lowAt (j); },
        [this] (int j) { return 1.0f - response.highAt (j); },
    };

    for (const auto& band : bands)
    {
        juce::Path curve;

        for (int j = 0; j < points; ++j)
        {
            const auto y = plotBottom - (plotBottom - plotTop) * drawnAmplitude (band (j));

            if (j == 0)
                curve.startNewSubPath (0.0f, y);
            else
                curve.lineTo ((float)j, y);
        }

        g.setColour (inkColour.withAlpha (0.65f));
        g.strokePath (curve, juce::PathStrokeType (1.4f));

        curve.lineTo ((float)getWidth(), plotBottom);
        curve.lineTo (0.0f, plotBottom);
        curve.closeSubPath();
        g.setColour (inkColour.withAlpha (0.06f));
        g.fillPath (curve);
    }
}

void Crossover::paintHandle (juce::Graphics& g, float frequency, float plotBottom) const
{
    const auto x = frequencyToX (frequency);
    g.setColour (inkColour.withAlpha (0.75f));

    // 5-pixel dashes with 4-pixel gaps down to the plot's bottom.
    for (auto top = 0.0f; top < plotBottom; top += 9.0f)
        g.drawLine (x, top, x, std::min (top + 5.0f, plotBottom), 1.2f);

    juce::Path triangle;
    triangle.addTriangle (x - 5.0f, 0.0f, x + 5.0f, 0.0f, x, 7.0f);
    g.fillPath (triangle);
}
} // namespace controls

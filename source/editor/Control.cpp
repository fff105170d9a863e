#include "Control.h"

#include "HostContextMenu.h"

#include <cmath>

namespace controls
{
namespace
{
    // Normalised travel per pixel of drag: the full range takes 250 pixels, or
    // 2000 with shift held.
    constexpr float dragSpeed = 0.004f;
    constexpr float fineDragSpeed = 0.0005f;

    // Normalised change per unit of wheel movement.
    constexpr float wheelSpeed = 0.1f;
    constexpr float fineWheelSpeed = 0.01f;

    float clamp01 (float normalised)
    {
        return juce::jlimit (0.0f, 1.0f, normalised);
    }

    juce::String integerPercent (float value)
    {
        return juce::String ((int)std::round (value)) + " %";
    }

    /** A band gain as the fader prints it: one decimal, a plus sign above 0.05. */
    juce::String signedGain (float value)
    {
        return (value > 0.05f ? "+" : "") + juce::String (value, 1);
    }
} // namespace

Control::Control (juce::RangedAudioParameter& parameterToControl, const Typefaces& typefacesToUse,
                  Style controlStyle, juce::String caption, juce::Image knobPicture)
    : parameter (parameterToControl)
    , typefaces (typefacesToUse)
    , style (controlStyle)
    , label (std::move (caption))
    , knobImage (std::move (knobPicture))
    , value (parameter.convertFrom0to1 (parameter.getValue()))
    , attachment (parameter,
                  [this] (float newValue)
                  {
                      value = newValue;
                      repaint();
                      shownValueChanged();
                  })
{
    setName (parameter.getName (100));
    setTitle (getName());
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    attachment.sendInitialUpdate();
}

Control::~Control()
{
    // A control closed in the middle of a drag or a held key still ends the
    // host's gesture.
    endKeyGesture();

    if (dragging)
        attachment.endGesture();
}

float Control::normalisedValue() const
{
    return parameter.convertTo0to1 (value);
}

float Control::travelOf (float parameterValue) const
{
    return parameter.convertTo0to1 (parameterValue);
}

float Control::valueAtTravel (float travel) const
{
    return parameter.convertFrom0to1 (travel);
}

juce::String Control::getValueText() const
{
    switch (style)
    {
        case knob:
            return label == "OUTPUT" ? juce::String (value, 1) + " dB" : integerPercent (value);
        case percentBar:
            return integerPercent (value);
        case gainBar:
        case gainFader:
            break;
    }

    return signedGain (value) + " dB";
}

juce::Rectangle<float> Control::getBarBounds() const
{
    const auto width = (float)getWidth();

    if (style == gainBar)
        return { 42.0f, 11.0f, width - 112.0f, 18.0f };

    return { 94.0f, 12.0f, width - 208.0f, 18.0f };
}

void Control::setNormalisedAsPartOfGesture (float normalised)
{
    attachment.setValueAsPartOfGesture (parameter.convertFrom0to1 (clamp01 (normalised)));
}

void Control::setValueFromBarPosition (const juce::MouseEvent& event)
{
    const auto bar = getBarBounds();
    setNormalisedAsPartOfGesture ((event.position.x - bar.getX()) / bar.getWidth());
}

void Control::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void Control::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void Control::mouseDown (const juce::MouseEvent& event)
{
    if (isContextMenuClick (event))
    {
        showHostMenuForParameter (*this, parameter);
        return;
    }

    // The second press of a double-click belongs to the reset; a press while a
    // drag is already open (another button) would nest a second gesture.
    if (event.getNumberOfClicks() > 1 || dragging)
        return;

    endKeyGesture();
    dragStartY = event.position.y;
    dragStartX = event.position.x;
    dragStartValue = normalisedValue();
    attachment.beginGesture();
    dragging = true;

    if (isBar() && !event.mods.isShiftDown())
        setValueFromBarPosition (event);
}

void Control::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging)
        return;

    const auto fine = event.mods.isShiftDown();
    float delta = 0.0f;

    if (isBar())
    {
        if (!fine)
        {
            setValueFromBarPosition (event);
            return;
        }

        delta = event.position.x - dragStartX;
    }
    else
    {
        delta = dragStartY - event.position.y; // upwards is more
    }

    // Measured from mouse-down, so pressing or releasing shift rescales the
    // whole movement so far.
    setNormalisedAsPartOfGesture (dragStartValue + delta * (fine ? fineDragSpeed : dragSpeed));
}

void Control::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;

    attachment.endGesture();
    dragging = false;
}

void Control::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isContextMenuClick (event))
        return;

    endKeyGesture();
    attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (parameter.getDefaultValue()));
}

void Control::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // While a drag is open the drag owns the parameter's gesture.
    if (dragging)
        return;

    endKeyGesture();
    const auto speed = event.mods.isShiftDown() ? fineWheelSpeed : wheelSpeed;
    const auto normalised = clamp01 (normalisedValue() + wheel.deltaY * speed);
    attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}

void Control::paint (juce::Graphics& g)
{
    switch (style)
    {
        case knob:
            paintKnob (g);
            break;
        case percentBar:
        case gainBar:
            paintBar (g);
            break;
        case gainFader:
            paintFader (g);
            break;
    }

    paintFocusRing (g, getFocusRingArea());
}

juce::Rectangle<float> Control::getFocusRingArea() const
{
    // The bars lie close together on their screen; the ring stays inside each.
    return getLocalBounds().toFloat().reduced (isBar() ? 1.0f : 3.0f);
}

void Control::paintKnob (juce::Graphics& g) const
{
    const auto w = (float)getWidth();
    const auto cx = w * 0.5f;
    constexpr float cy = 88.0f;

    // Drop shadow towards the lower right.
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.82f), cx + 7.0f, 113.0f,
                                 juce::Colours::transparentBlack, cx + 7.0f, 182.0f, true);
    shadow.addColour (0.58, juce::Colours::black.withAlpha (0.75f));
    shadow.addColour (0.8, juce::Colours::black.withAlpha (0.42f));
    shadow.addColour (0.94, juce::Colours::black.withAlpha (0.09f));
    g.setGradientFill (shadow);
    g.fillEllipse (cx - 75.0f, 44.0f, 164.0f, 138.0f);

    // Scale: 21 marks over the knob's travel, every fifth one longer.
    g.setColour (creamColour.withAlpha (0.85f));

    for (int i = 0; i <= 20; ++i)
    {
        const auto angle = (float)(i * 4.72 / 20.0 - 2.36);
        const auto outer = i % 5 == 0 ? 91.0f : 86.0f;
        const auto sine = std::sin (angle), cosine = std::cos (angle);
        g.drawLine (cx + 79.0f * sine, cy - 79.0f * cosine, cx + outer * sine, cy - outer * cosine, 1.5f);
    }

    // The cap, turned from 7:30 at the minimum to 4:30 at the maximum.
    g.saveState();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);
    g.addTransform (juce::AffineTransform::rotation (normalisedValue() * 4.72f - 2.36f, cx, cy));
    g.drawImage (knobImage, { cx - 69.0f, 19.0f, 138.0f, 138.0f }, juce::RectanglePlacement::centred);
    g.restoreState();

    drawPanelText (typefaces, g, label, { 0.0f, 178.0f, w, 35.0f }, 31.0f, creamColour);

    const juce::Rectangle<float> screen { 14.0f, 231.0f, w - 28.0f, 40.0f };
    drawScreen (g, screen, 6.0f, false);

    drawScreenText (typefaces, g, getValueText(), screen, 26.0f, inkColour, juce::Justification::centred);
}

void Control::paintBar (juce::Graphics& g) const
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto bar = getBarBounds();

    drawScreenText (typefaces, g, label, { 0.0f, 0.0f, style == gainBar ? 33.0f : 92.0f, h }, 26.0f,
                    inkColour, juce::Justification::centredLeft);
    drawSegmentBar (g, bar, normalisedValue(), style == gainBar ? 16 : 18);

    if (style == percentBar)
    {
        drawScreenText (typefaces, g, integerPercent (value), { w - 97.0f, 0.0f, 97.0f, h }, 25.0f, inkColour,
                        juce::Justification::centredRight);
        return;
    }

    // The centre mark stands for 0 dB.
    const auto centreX = bar.getX() + bar.getWidth() * 0.5f;
    g.setColour (inkColour.withAlpha (0.7f));
    g.drawLine (centreX, bar.getY() - 4.0f, centreX, bar.getY() + 22.0f, 1.0f);

    // The exact gain is read off the fader below; the bar shows it only while
    // the mouse is on it.
    if (isMouseOverOrDragging())
        drawScreenText (typefaces, g, juce::String (value, 1), { bar.getRight() + 7.0f, 0.0f, 66.0f, h },
                        18.0f, inkColour, juce::Justification::centredLeft);
}

void Control::paintFader (juce::Graphics& g) const
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto bottom = h - 70.0f; // lower edge of the dots
    constexpr float top = 59.0f;   // upper edge of the dots
    constexpr int rows = 24, columns = 8;

    drawScreenText (typefaces, g, label, { 0.0f, 16.0f, w, 32.0f }, 28.0f, inkColour,
                    juce::Justification::centred);

    const auto pitch = (bottom - top) / (float)rows;
    const auto litRows = (int)std::round (normalisedValue() * (float)rows);
    const auto dotPitch = std::min (pitch - 1.0f, (w - 28.0f) * 0.125f);
    const auto dotSize = dotPitch * 0.78f;
    const auto x0 = (w - 28.0f) * 0.5f + 14.0f - dotPitch * 4.0f;

    for (int i = 0; i < rows; ++i) // from the bottom up
    {
        const auto y = bottom - (float)(i + 1) * pitch + (pitch - 1.0f) * 0.5f - dotPitch * 0.5f;
        g.setColour (inkColour.withAlpha (i < litRows ? 0.94f : 0.23f));

        for (int j = 0; j < columns; ++j)
            g.fillRect (juce::Rectangle<float> (x0 + (float)j * dotPitch, y, dotSize, dotSize));
    }

    const auto zeroY = (bottom + top) * 0.5f;
    g.setColour (inkColour.withAlpha (0.85f));
    g.drawLine (9.0f, zeroY, w - 9.0f, zeroY, 1.5f);

    drawScreenText (typefaces, g, signedGain (value), { 0.0f, bottom + 5.0f, w, 29.0f }, 27.0f, inkColour,
                    juce::Justification::centred);
    drawScreenText (typefaces, g, "dB", { 0.0f, bottom + 31.0f, w, 23.0f }, 23.0f, inkColour,
                    juce::Justification::centred);
}
} // namespace controls

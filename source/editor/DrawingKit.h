#pragma once

#include <juce_graphics/juce_graphics.h>

/** The editor's two embedded typefaces. Every control draws with the panel's
    one instance. */
struct Typefaces
{
    Typefaces();

    juce::Typeface::Ptr screen; // blocky screen face: every text shown on a screen
    juce::Typeface::Ptr panel;  // heavy block lettering printed on the panel

    JUCE_DECLARE_NON_COPYABLE (Typefaces)
};

/** Screen ink: dots, screen text, crossover curves and handles. */
inline const juce::Colour inkColour { 0xff10150d };
/** Panel lettering and knob scale marks. */
inline const juce::Colour creamColour { 0xffe5ddc5 };

/** Text printed on the panel, centred and squeezed to fit on one line. */
void drawPanelText (const Typefaces& typefaces, juce::Graphics& g, const juce::String& text,
                    juce::Rectangle<float> area, float height, juce::Colour colour);

/** Text on a screen, in the screen typeface and on one line. A text ending in
    '%' has that last sign printed in the bold face of percentSignFont. */
void drawScreenText (const Typefaces& typefaces, juce::Graphics& g, const juce::String& text,
                     juce::Rectangle<float> area, float height, juce::Colour colour,
                     juce::Justification justification);

/** An image (a screw, say) over a soft round shadow, fitted into a square. */
void drawShadowedImage (juce::Graphics& g, const juce::Image& image, float centreX, float centreY,
                        float size);

/** A recessed green LCD screen with its dot texture and inner shadow,
    optionally framed by a bezel. */
void drawScreen (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool withBezel);

/** One segment of a dot-matrix bar: a centred grid of square ink dots. */
void drawDotSegment (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows, bool lit);

/** A framed horizontal dot-matrix bar with `segments` segments, lit up to value01. */
void drawSegmentBar (juce::Graphics& g, juce::Rectangle<float> area, float value01, int segments);

/** The ring round a control that has keyboard focus: a thin cream outline
    with rounded corners. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area);

/*
 * Paints the editor's shared screen, text, bar and image elements straight into the caller's
 * Graphics context, keeping no state between calls. A screen is built in layers from the outside
 * in: optional bezel, glass gradient, cell grid, inner shadow, then a thin outline. A segment bar
 * works out its geometry once and hands each segment to the dot grid painter. The functions set
 * the colour, fill or font they need and mostly leave it set, so callers should choose their own
 * again before drawing more.
 */
#include "DrawingKit.h"

#include "BinaryData.h"
#include "JuceCompat.h"
#include "PercentSignFont.h"

#include <cmath>

namespace
{
// Everything here lies outside or under the screen area, reaching 12 units beyond it, so the
// caller has to leave that much room. Corner radii grow by half the expansion.
void drawBezel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (juce::Colour (0xff050606));
    g.fillRoundedRectangle (area.expanded (12.0f), cornerSize + 6.0f);
    g.setColour (juce::Colour (0xff535650));
    g.drawRoundedRectangle (area.expanded (10.0f), cornerSize + 4.0f, 1.5f);
    g.setColour (juce::Colour (0xff191b19));
    g.drawRoundedRectangle (area.expanded (6.0f), cornerSize + 2.0f, 5.0f);
}

/** The faint grid of LCD cells, clipped to the screen's inner edge. All
    cells go into one list and one fill call. */
void drawScreenCells (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    // Cells start 3 units in and repeat every 6, leaving gaps of 1.5. A cell that would cross the
    // right or bottom edge is left out: a width of 30 takes offsets 3, 9, 15 and 21, since 27 +
    // 4.5 exceeds 30.
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    juce::Path inner;
    inner.addRoundedRectangle (x + 2.0f, y + 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f),
                               cornerSize - 2.0f, cornerSize - 2.0f);

    // The saved state confines the clip to the cells; without the restore, the shadow and outline
    // drawn next would be cut off as well.
    g.saveState();
    g.reduceClipRegion (inner);

    constexpr float cell = 4.5f, pitch = 6.0f;
    // The cells never overlap, so they can be added without the cost of merging.
    juce::RectangleList<float> cells;

    for (auto top = y + 3.0f; top + cell <= y + h; top += pitch)
        for (auto left = x + 3.0f; left + cell <= x + w; left += pitch)
            cells.addWithoutMerging ({ left, top, cell, cell });

    g.setColour (juce::Colour (0xffa6b283).withAlpha (0.09f));
    g.fillRectList (cells);
    g.restoreState();
}

/** The area shrunk by `inset` on every side. Once a side has no room left the
    ring lies flat on the area's centre line instead of walking out of the
    area, as Rectangle::reduced would make it. */
juce::Rectangle<float> ringInside (juce::Rectangle<float> area, float inset)
{
    return area.reduced (std::min (inset, area.getWidth() * 0.5f), std::min (inset, area.getHeight() * 0.5f));
}

/** Rings that darken the top-left inner edge and fade inwards. */
void drawInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool withBezel)
{
    const auto rings = withBezel ? 30.0f : 16.0f;

    // One-unit strokes at half-unit insets lie edge to edge, so the rings blend into a continuous
    // shade.
    for (auto u = 0.5f; u < rings; u += 1.0f)
    {
        const auto t = u / rings;
        // A bell-shaped falloff: near 1 at the edge, about 0.37 halfway in and 0.02 at the
        // innermost ring. Halfway, the top-left alpha is therefore about 0.35.
        const auto v = std::exp (-4.0f * t * t);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.96f * v), area.getX(),
                                                 area.getY(), juce::Colours::black.withAlpha (0.26f * v),
                                                 area.getRight(), area.getBottom(), false));
        g.drawRoundedRectangle (ringInside (area, u), std::max (cornerSize - u, 1.0f), 1.0f);
    }
}
} // namespace

Typefaces::Typefaces()
    : screen (
          juce::Typeface::createSystemTypefaceFor (BinaryData::newtetris_ttf, BinaryData::newtetris_ttfSize))
    , panel (juce::Typeface::createSystemTypefaceFor (BinaryData::oldblock_TTF, BinaryData::oldblock_TTFSize))
{
}

void drawPanelText (const Typefaces& typefaces, juce::Graphics& g, const juce::String& text,
                    juce::Rectangle<float> area, float height, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (compat::fontFromTypeface (typefaces.panel, height, 0.04f));
    // Long text is narrowed to no less than 85% of its width before it is truncated.
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1, 0.85f);
}

void drawScreenText (const Typefaces& typefaces, juce::Graphics& g, const juce::String& text,
                     juce::Rectangle<float> area, float height, juce::Colour colour,
                     juce::Justification justification)
{
    const auto font = compat::fontFromTypeface (typefaces.screen, height);

    // This branch does not squeeze the text to fit, unlike the fitted drawing below, so the area
    // must be wide enough for it.
    if (text.endsWithChar ('%'))
    {
        // The screen face's percent sign is too thin next to its digits; the
        // last one is printed bold instead, laid out as one run with the rest.
        juce::AttributedString attributed;
        attributed.setLineSpacing (0.0f);
        attributed.setJustification (justification);
        attributed.setWordWrap (juce::AttributedString::none);
        attributed.append (text.dropLastCharacters (1), font, colour);
        attributed.append ("%", percentSignFont (height), colour);
        attributed.draw (g, area);
        return;
    }

    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.8f);
}

void drawShadowedImage (juce::Graphics& g, const juce::Image& image, float centreX, float centreY, float size)
{
    const auto x = centreX - size * 0.5f;
    const auto y = centreY - size * 0.5f;
    const auto shadowSize = std::max (size + 2.0f, 0.0f);

    // The shadow is one unit larger than the image all round and its centre lies 1.5 units lower,
    // so it shows mostly beneath.
    g.setColour (juce::Colours::black.withAlpha (0.48f));
    g.fillEllipse (x - 1.0f, y + 0.5f, shadowSize, shadowSize);
    // Images are drawn with the current opacity, which would otherwise still be the shadow's 0.48.
    g.setOpacity (1.0f);
    g.drawImage (image, { x, y, size, size }, juce::RectanglePlacement::centred, false);
}

void drawScreen (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool withBezel)
{
    // The bezel comes first because its backing fill also covers the screen area, which the
    // gradient then paints over.
    if (withBezel)
        drawBezel (g, area, cornerSize);

    const auto centre = area.getCentre();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff778468), centre.x, centre.y,
                                             juce::Colour (0xff525e47), area.getX(), area.getY(), true));
    g.fillRoundedRectangle (area, cornerSize);

    drawScreenCells (g, area, cornerSize);
    drawInnerShadow (g, area, cornerSize, withBezel);

    g.setColour (juce::Colour (0xff7a806c).withAlpha (0.17f));
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

void drawDotSegment (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows, bool lit)
{
    // The smaller of the two fits keeps the dots square and the whole grid inside the area. For 4
    // columns and 3 rows in 40 by 12, the cell is 4 and the grid, 16 wide, starts 12 from the
    // left.
    const auto cell = std::min (area.getHeight() / (float)rows, area.getWidth() / (float)columns);
    const auto x0 = area.getX() + area.getWidth() * 0.5f - (float)columns * cell * 0.5f;
    const auto y0 = area.getY() + area.getHeight() * 0.5f - (float)rows * cell * 0.5f;
    const auto dot = cell * 0.78f;

    g.setColour (inkColour.withAlpha (lit ? 0.94f : 0.23f));

    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            g.fillRect (juce::Rectangle<float> (x0 + (float)j * cell, y0 + (float)i * cell, dot, dot));
}

void drawSegmentBar (juce::Graphics& g, juce::Rectangle<float> area, float value01, int segments)
{
    const auto segmentWidth = area.getWidth() / (float)segments;

    g.setColour (inkColour.withAlpha (0.75f));
    g.drawRect (area, 1.2f);

    // Without segments the bar is just its empty frame.
    if (segments < 1)
        return;

    // Takes off the 1.25 margin on both sides, and stops at zero when a segment is narrower than
    // its margins.
    const auto sw = std::max (segmentWidth - 2.5f, 0.0f);
    const auto sh = std::max (area.getHeight() - 2.5f, 0.0f);
    // About one dot column per 5 units, and at least one. A bar 200 wide with 10 segments has
    // segments 17.5 wide inside their margins, giving 4 columns.
    const auto columns = std::max (1, (int)std::round (sw / 5.0f));

    // A segment lights only once the value reaches its right end, with no partial lighting: 0.55
    // on 10 segments lights five.
    for (int i = 0; i < segments; ++i)
    {
        const juce::Rectangle<float> segment (area.getX() + (float)i * segmentWidth + 1.25f,
                                              area.getY() + 1.25f, sw, sh);
        // The tolerance lights k segments for a value of exactly k / segments,
        // even when rounding leaves it a hair below.
        const auto lit = value01 + 0.001f >= (float)(i + 1) / (float)segments;
        drawDotSegment (g, segment, columns, 3, lit);
    }
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The stroke is centred on the area's edge, so half of its width falls outside the area.
    g.setColour (creamColour.withAlpha (0.65f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

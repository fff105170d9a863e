// The panel's static artwork: a worn, grained faceplate with chipped edges,
// stickers, two recessed screens, grooves, speaker grilles and screws. It is
// rendered once per panel. Everything that looks random comes from generators
// with fixed seeds consumed in a fixed order, so every rendering is identical.

#include "Panel.h"

#include "BinaryData.h"

#include <array>

namespace
{
constexpr int grainSeed = 3247;
constexpr int edgeWearSeed = 831;

const juce::Colour plateBlack { 0xff080909 };
const juce::Colour grooveBlack { 0xff030404 };

juce::Image decodeImage (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t)size);
}

/** Near-black, faintly green noise, a little lighter towards the left. */
void paintGrain (juce::Image& image)
{
    juce::Random random (grainSeed);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto noise = random.nextInt (14);
            const auto bias = (int)(4.0 * (1.0 - (double)x / 900.0));
            const auto v = (juce::uint8) (noise + 14 + bias);
            pixels.setPixelColour (x, y, juce::Colour (v, (juce::uint8) (v + 1), v));
        }
    }
}

/** One chip out of the plate's edge, in edge coordinates: u runs along the
    edge from `start`, v points into the panel. */
juce::Path chipOutline (float start, float length, float depth)
{
    const auto s = start, l = length, d = depth;
    juce::Path chip;
    chip.startNewSubPath (s, 3.0f);
    chip.lineTo (s + 0.62f * l, 2.8f);
    chip.lineTo (s + l, 4.0f);
    chip.lineTo (s + 0.77f * l, 4.0f + 0.38f * d);
    chip.lineTo (s + 0.56f * l, 4.0f + d);
    chip.lineTo (s + 0.39f * l, 4.0f + 0.61f * d);
    chip.lineTo (s + 0.15f * l, 4.0f + 0.75f * d);
    chip.closeSubPath();
    return chip;
}

/** Draws a chip's shadow, its bare-metal face and the glint on its rim. The
    face's brightness is the one number drawn here. */
void drawChip (juce::Graphics& g, const juce::AffineTransform& edge, float start, float length, float depth,
               juce::Random& random)
{
    const auto outline = chipOutline (start, length, depth);

    g.setColour (plateBlack.withAlpha (0.82f));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 1.1f).followedBy (edge));

    g.setColour (juce::Colour (0xff8b8e85).withAlpha (random.nextFloat() * 0.43f + 0.36f));
    g.fillPath (outline, edge);

    auto from = juce::Point<float> (start + 0.22f * length, 3.8f).transformedBy (edge);
    auto to = juce::Point<float> (start + 0.64f * length, 3.5f).transformedBy (edge);
    g.setColour (juce::Colour (0xffc4c3b6).withAlpha (0.42f));
    g.drawLine ({ from, to }, 0.85f);
}

/** Paint knocked off the plate's rim: at six places along each edge, a large
    chip followed by a small one. */
void drawEdgeWear (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path plate;
    plate.addRoundedRectangle (2.0f, 2.0f, 896.0f, 1396.0f, 26.0f);
    g.reduceClipRegion (plate);

    juce::Random random (edgeWearSeed);
    const std::array<juce::Point<float>, 4> corners {
        { { 0.0f, 0.0f }, { 900.0f, 0.0f }, { 900.0f, 1400.0f }, { 0.0f, 1400.0f } }
    };

    // Top, right, bottom, left: each edge's frame is the top edge's, turned.
    for (int j = 0; j < 4; ++j)
    {
        const auto edge =
            juce::AffineTransform::rotation ((float)j * 1.5707964f).translated (corners[(size_t)j]);
        const auto edgeLength = (j % 2 == 0) ? 900.0f : 1400.0f;
        const std::array<float, 6> positions {
            24.0f, 51.0f, 0.32f * edgeLength, 0.71f * edgeLength, edgeLength - 66.0f, edgeLength - 38.0f
        };

        for (const auto position : positions)
        {
            const auto largeLength = random.nextFloat() * 19.0f + 9.0f;
            const auto largeDepth = random.nextFloat() * 6.5f + 3.5f;
            drawChip (g, edge, position, largeLength, largeDepth, random);

            const auto smallDepth = random.nextFloat() * 3.0f + 2.0f;
            const auto smallLength = random.nextFloat() * 6.0f + 3.0f;
            drawChip (g, edge, position + largeLength + 4.0f, smallLength, smallDepth, random);
        }
    }
}

/** An engraved groove: a dark cut with a thin lit lip below or beside it. */
void drawGroove (juce::Graphics& g, juce::Line<float> cut, juce::Line<float> lip, juce::Colour lipColour)
{
    g.setColour (grooveBlack);
    g.drawLine (cut, 4.0f);
    g.setColour (lipColour);
    g.drawLine (lip, 1.0f);
}

/** Two speaker grilles of 13 by 6 holes, each hole with a lit lower lip. */
void drawGrilles (juce::Graphics& g)
{
    for (const auto left : { 71.0f, 704.0f })
    {
        for (int row = 0; row < 13; ++row)
        {
            for (int column = 0; column < 6; ++column)
            {
                const auto x = 25.0f * (float)column + left;
                const auto y = 23.0f * (float)row + 903.0f;
                g.setColour (juce::Colour (0xff4c5045).withAlpha (0.35f));
                g.fillEllipse (x, y + 1.0f, 13.0f, 13.0f);
                g.setColour (juce::Colour (0xff010202));
                g.fillEllipse (x, y, 13.0f, 13.0f);
            }
        }
    }
}

void drawUpperScreen (juce::Graphics& g, const juce::Image& screw)
{
    drawScreen (g, { 65.0f, 166.0f, 770.0f, 344.0f }, 23.0f, true);

    for (const auto y : { 163.0f, 513.0f })
        for (const auto x : { 54.0f, 846.0f })
            drawShadowedImage (g, screw, x, y, 19.0f);

    // Rules between the title block, the percent bars and the band section.
    g.setColour (inkColour.withAlpha (0.8f));
    g.drawLine (101.0f, 282.0f, 798.0f, 282.0f, 1.5f);
    g.drawLine (101.0f, 365.0f, 798.0f, 365.0f, 1.5f);
}

void drawGrooves (juce::Graphics& g)
{
    for (const auto x : { 313.0f, 587.0f })
        drawGroove (g, { x, 546.0f, x, 815.0f }, { x + 3.0f, 548.0f, x + 3.0f, 815.0f },
                    juce::Colour (0xff5b6055).withAlpha (0.35f));

    for (const auto y : { 835.0f, 1261.0f })
        drawGroove (g, { 22.0f, y, 878.0f, y }, { 23.0f, y + 3.0f, 877.0f, y + 3.0f },
                    creamColour.withAlpha (0.55f));
}

void drawLowerScreen (juce::Graphics& g, const juce::Image& screw)
{
    drawScreen (g, { 306.0f, 873.0f, 288.0f, 350.0f }, 23.0f, true);

    for (const auto x : { 290.0f, 610.0f })
        for (const auto y : { 858.0f, 1236.0f })
            drawShadowedImage (g, screw, x, y, 20.0f);
}

void drawSideScrews (juce::Graphics& g, const juce::Image& screw)
{
    for (const auto x : { 30.0f, 870.0f })
        for (const auto y : { 31.0f, 552.0f, 811.0f, 860.0f, 1238.0f, 1370.0f })
            drawShadowedImage (g, screw, x, y, 22.0f);
}
} // namespace

void GruxEditor::Panel::renderBackground()
{
    background = juce::Image (juce::Image::RGB, designWidth, designHeight, true);
    paintGrain (background);

    juce::Graphics g (background);
    const auto logo = decodeImage (BinaryData::molvsticker_png, BinaryData::molvsticker_pngSize);
    const auto wordmark = decodeImage (BinaryData::gruxsticker_png, BinaryData::gruxsticker_pngSize);
    const auto screw = decodeImage (BinaryData::screw_png, BinaryData::screw_pngSize);

    g.setColour (juce::Colour (0xff5a5e54));
    g.drawRoundedRectangle (3.0f, 3.0f, 894.0f, 1394.0f, 26.0f, 2.0f);
    g.setColour (plateBlack);
    g.drawRoundedRectangle (8.0f, 8.0f, 884.0f, 1384.0f, 22.0f, 4.0f);

    drawEdgeWear (g);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (logo, { 81.0f, 16.0f, 260.0f, 128.0f }, juce::RectanglePlacement::centred);
    g.drawImage (wordmark, { 548.0f, 29.0f, 277.0f, 112.0f }, juce::RectanglePlacement::centred);

    drawUpperScreen (g, screw);
    drawGrooves (g);
    drawLowerScreen (g, screw);
    drawGrilles (g);
    drawSideScrews (g, screw);
}

// The drawing routines on inputs at the edge of sense: screens too small for
// their texture, empty texts, images that failed to decode. Each must draw
// what it can, stay inside its area and never crash.

#include "ImageProbe.h"

#include "editor/DrawingKit.h"

#include <gtest/gtest.h>

namespace
{
juce::Image blankCanvas()
{
    return renderOnWhite (120, 120, [] (juce::Graphics&) {});
}
} // namespace

TEST (DrawScreen, TinyScreensStayInsideTheirBezel)
{
    const juce::Rectangle<float> areas[] = {
        { 40.0f, 40.0f, 0.0f, 0.0f }, { 40.0f, 40.0f, 3.0f, 3.0f },  { 40.0f, 40.0f, 7.0f, 7.4f },
        { 40.0f, 40.0f, 7.5f, 7.5f }, { 40.0f, 40.0f, 30.0f, 5.0f }, { 40.5f, 40.5f, 12.0f, 40.0f },
    };

    for (const auto& area : areas)
    {
        for (const auto withBezel : { false, true })
        {
            SCOPED_TRACE (area.toString() + (withBezel ? " with bezel" : " without bezel"));
            const auto image =
                renderOnWhite (120, 120, [&] (juce::Graphics& g) { drawScreen (g, area, 6.0f, withBezel); });

            // The bezel reaches 12 pixels out; one more for anti-aliasing.
            const auto allowed = area.expanded (withBezel ? 13.0f : 1.0f);
            const auto drawn = changedArea (image, blankCanvas());
            EXPECT_TRUE (drawn.isEmpty() || allowed.contains (drawn.toFloat()))
                << "drew at " << drawn.toString();

            EXPECT_TRUE (area.isEmpty() || !drawn.isEmpty()) << "a screen with an area drew nothing";
        }
    }
}

TEST (DrawingKit, EmptyTextsAndMissingImagesDrawNothingOfTheirOwn)
{
    const Typefaces typefaces;
    const juce::Rectangle<float> area { 10.0f, 10.0f, 100.0f, 40.0f };

    const auto panelText = renderOnWhite (
        120, 120,
        [&] (juce::Graphics& g) { drawPanelText (typefaces, g, {}, area, 30.0f, juce::Colours::black); });
    EXPECT_EQ (countChangedPixels (panelText, blankCanvas()), 0);

    const auto screenText =
        renderOnWhite (120, 120,
                       [&] (juce::Graphics& g) {
                           drawScreenText (typefaces, g, {}, area, 30.0f, juce::Colours::black,
                                           juce::Justification::centred);
                       });
    EXPECT_EQ (countChangedPixels (screenText, blankCanvas()), 0);

    // A lone percent sign has an empty screen-typeface part before it.
    const auto percentOnly =
        renderOnWhite (120, 120,
                       [&] (juce::Graphics& g) {
                           drawScreenText (typefaces, g, "%", area, 30.0f, juce::Colours::black,
                                           juce::Justification::centred);
                       });
    EXPECT_GT (countChangedPixels (percentOnly, blankCanvas()), 0);

    // A screw whose image failed to decode leaves only its grey shadow.
    const auto missingImage = renderOnWhite (
        120, 120, [&] (juce::Graphics& g) { drawShadowedImage (g, juce::Image(), 60.0f, 60.0f, 40.0f); });
    const auto drawn = changedArea (missingImage, blankCanvas());
    EXPECT_TRUE (
        juce::Rectangle<float> (39.0f, 40.5f, 42.0f, 42.0f).expanded (1.0f).contains (drawn.toFloat()));

    for (int y = 0; y < 120; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            const auto pixel = missingImage.getPixelAt (x, y);
            ASSERT_TRUE (pixel.getRed() == pixel.getGreen() && pixel.getGreen() == pixel.getBlue())
                << "coloured pixel at " << x << ", " << y;
        }
    }
}

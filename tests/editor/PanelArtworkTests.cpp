// The panel as a person sees it at design size: the same worn faceplate every
// time it opens, grain right into the corners, and the lit name of the
// current mode on the upper screen.

#include "ImageProbe.h"

#include "editor/Panel.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
juce::Image renderPanel (GruxProcessor& processor)
{
    GruxEditor::Panel panel (processor);
    return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
}

void setMode (GruxProcessor& processor, int index)
{
    auto* mode = processor.parameters.getParameter ("mode");
    mode->setValueNotifyingHost (mode->convertTo0to1 ((float)index));
}

// Holds the plate with the mode name, and a little margin around it.
const juce::Rectangle<int> modeNameRegion { 640, 198, 155, 38 };
// The mode keys at the bottom of the panel.
const juce::Rectangle<int> modeKeysRegion { 105, 1281, 690, 78 };
const juce::Rectangle<int> aboveTheKeys { 0, 0, 900, 1281 }, belowTheName { 0, 236, 900, 1164 };
} // namespace

TEST (PanelArtwork, EveryPanelLooksTheSame)
{
    GruxProcessor processor;
    const auto first = renderPanel (processor);
    const auto second = renderPanel (processor);

    ASSERT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 900, 1400));
    EXPECT_EQ (countChangedPixels (first, second), 0);
}

TEST (PanelArtwork, GrainReachesIntoTheCornersOutsideTheRim)
{
    GruxProcessor processor;
    const auto image = renderPanel (processor);

    // Near-black, faintly green noise: green one step above red and blue, a
    // little lighter on the left.
    const struct
    {
        int x, y, lowest, highest;
    } corners[] = {
        { 0, 0, 18, 31 }, { 1, 1, 17, 30 }, { 899, 0, 14, 27 }, { 0, 1399, 18, 31 }, { 898, 1398, 14, 27 }
    };

    for (const auto& corner : corners)
    {
        SCOPED_TRACE (juce::String (corner.x) + ", " + juce::String (corner.y));
        const auto pixel = image.getPixelAt (corner.x, corner.y);
        EXPECT_EQ (pixel.getAlpha(), 255);
        EXPECT_GE (pixel.getRed(), corner.lowest);
        EXPECT_LE (pixel.getRed(), corner.highest);
        EXPECT_EQ (pixel.getGreen(), pixel.getRed() + 1);
        EXPECT_EQ (pixel.getBlue(), pixel.getRed());
    }

    // Noise, not a flat fill: the top row's first pixels take many values.
    std::set<int> values;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            values.insert (image.getPixelAt (x, y).getRed());
    EXPECT_GE (values.size(), 8u);
}

TEST (PanelArtwork, ShowsTheCurrentModeNameAndLitKeyAndNothingElseChanges)
{
    GruxProcessor processor;
    std::vector<juce::Image> renders;

    for (int mode = 0; mode < 3; ++mode)
    {
        setMode (processor, mode);
        renders.push_back (renderPanel (processor));
    }

    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        const auto& render = renders[(size_t)mode];

        // The name is lit lettering on the dark plate.
        int litPixels = 0;
        for (int y = 202; y < 231; ++y)
            for (int x = 644; x < 789; ++x)
                if (brightness (render.getPixelAt (x, y)) > 120.0f)
                    ++litPixels;
        EXPECT_GT (litPixels, 100);

        const auto& other = renders[(size_t)(mode + 1) % 3];
        EXPECT_GT (countChangedPixels (render.getClippedImage (modeNameRegion),
                                       other.getClippedImage (modeNameRegion)),
                   100);

        // Everything but the mode name and the lit key stays put: the
        // upper screen's change is the name alone.
        EXPECT_TRUE (modeKeysRegion.contains (
            changedArea (render.getClippedImage (belowTheName), other.getClippedImage (belowTheName))
                .translated (0, belowTheName.getY())));
        EXPECT_TRUE (modeNameRegion.contains (
            changedArea (render.getClippedImage (aboveTheKeys), other.getClippedImage (aboveTheKeys))));
    }
}

// A segment bar is read by eye: a segment is lit when its dots are dark ink,
// unlit when they are only a faint trace. The tests look at the middle of each
// segment on a white canvas and count the dark ones.

#include "ImageProbe.h"

#include "editor/DrawingKit.h"

#include <gtest/gtest.h>

namespace
{
// The percent bars' and the gain bars' own sizes at the design scale.
const juce::Rectangle<float> percentBar { 10.0f, 10.0f, 492.0f, 18.0f };
const juce::Rectangle<float> gainBar { 10.0f, 10.0f, 253.0f, 18.0f };

juce::Image barImage (juce::Rectangle<float> bar, float value01, int segments)
{
    return renderOnWhite ((int)bar.getRight() + 10, (int)bar.getBottom() + 10,
                          [&] (juce::Graphics& g) { drawSegmentBar (g, bar, value01, segments); });
}

/** Looks along the bar's middle line, in the middle half of each segment, for
    a pixel as dark as lit ink; a faint unlit dot stays far lighter. */
int countLitSegments (const juce::Image& image, juce::Rectangle<float> bar, int segments)
{
    const auto segmentWidth = bar.getWidth() / (float)segments;
    const auto y = juce::roundToInt (bar.getCentreY());
    int lit = 0;

    for (int i = 0; i < segments; ++i)
    {
        const auto left = bar.getX() + ((float)i + 0.25f) * segmentWidth;
        const auto right = bar.getX() + ((float)i + 0.75f) * segmentWidth;
        auto darkest = 255.0f;

        for (auto x = juce::roundToInt (left); x < juce::roundToInt (right); ++x)
            darkest = std::min (darkest, brightness (image.getPixelAt (x, y)));

        if (darkest < 115.0f)
            ++lit;
    }

    return lit;
}
} // namespace

TEST (SegmentBar, LightsAsManySegmentsAsTheValueReaches)
{
    struct Case
    {
        float value01;
        int segments;
        int expectedLit;
    };

    std::vector<Case> cases = {
        { 0.0f, 18, 0 },  { 0.0f, 16, 0 },  { 1.0f, 18, 18 },          { 1.0f, 16, 16 },
        { 0.5f, 18, 9 },  { 0.49f, 18, 8 }, { 0.5f - 1.0e-5f, 18, 9 }, // a hair below 9/18 still lights 9
        { -0.3f, 18, 0 }, { 1.7f, 16, 16 },
    };

    // Exactly k / segments lights k segments, whatever float rounding does.
    for (const auto segments : { 16, 18 })
        for (int k = 0; k <= segments; ++k)
            cases.push_back ({ (float)k / (float)segments, segments, k });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("value " + std::to_string (c.value01) + ", " + std::to_string (c.segments) +
                      " segments");
        const auto bar = c.segments == 18 ? percentBar : gainBar;
        EXPECT_EQ (countLitSegments (barImage (bar, c.value01, c.segments), bar, c.segments), c.expectedLit);
    }
}

TEST (SegmentBar, WithoutSegmentsDrawsOnlyTheFrame)
{
    for (const auto segments : { 0, -3 })
    {
        SCOPED_TRACE (segments);
        const auto image = barImage (percentBar, 1.0f, segments);
        const auto blank = renderOnWhite (image.getWidth(), image.getHeight(), [] (juce::Graphics&) {});

        // The frame runs all round the bar and nothing lies outside it...
        const auto drawn = changedArea (image, blank);
        EXPECT_TRUE (percentBar.expanded (1.5f).contains (drawn.toFloat())) << drawn.toString();
        EXPECT_TRUE (drawn.toFloat().contains (percentBar.reduced (1.0f))) << drawn.toString();

        // ...and nothing inside it.
        const auto inside = percentBar.reduced (2.0f).toNearestInt();
        EXPECT_EQ (countChangedPixels (image.getClippedImage (inside), blank.getClippedImage (inside)), 0);
    }
}

#pragma once

// Helpers for editor tests that look at rendered pixels the way a person
// would: how dark a spot is, how much ink a drawing left, what changed.

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** A white canvas of the given size with `draw` painted on it. */
inline juce::Image renderOnWhite (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    draw (g);
    return image;
}

/** 0 for black, 255 for white. */
inline float brightness (juce::Colour colour)
{
    return ((float)colour.getRed() + (float)colour.getGreen() + (float)colour.getBlue()) / 3.0f;
}

/** How much ink a drawing on white left: each pixel counts with how much
    darker than white it is (0 to 1), so the total is roughly the inked area
    in pixels wherever the glyphs happen to land. */
inline double inkOnWhite (const juce::Image& image)
{
    double ink = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += 1.0 - (double)brightness (image.getPixelAt (x, y)) / 255.0;

    return ink;
}

/** The smallest rectangle holding every pixel that differs between two images
    of the same size; empty when they are identical. */
inline juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    juce::Rectangle<int> area;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

/** The number of pixels that differ between two images of the same size. */
inline int countChangedPixels (const juce::Image& a, const juce::Image& b)
{
    int changed = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++changed;

    return changed;
}

#pragma once

#include <juce_graphics/juce_graphics.h>

/** Writes the image as a PNG file. The file appears complete or not at all:
    the image goes to a temporary file beside it, which then replaces it.
    Throws a SnapshotError when it cannot. */
void writePngAtomically (const juce::Image& image, const juce::File& destination);

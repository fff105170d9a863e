#pragma once

#include <juce_graphics/juce_graphics.h>

/** Encodes the image as PNG; throws a SnapshotError when it cannot. */
juce::MemoryBlock encodePng (const juce::Image& image);

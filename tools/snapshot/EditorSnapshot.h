#pragma once

#include <juce_graphics/juce_graphics.h>

/** Creates a processor and its editor the way a host does, sizes the editor to
    `width` through its own size rules and renders it offscreen. */
juce::Image renderEditorSnapshot (int width);

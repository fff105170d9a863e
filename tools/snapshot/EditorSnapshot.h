#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where one of the editor's controls lies in a snapshot. */
struct ControlPlace
{
    juce::String title;          // the name a screen reader reads for it
    juce::Rectangle<int> bounds; // in the snapshot's pixels
};

/** The editor rendered at one size, and its controls in the order Tab visits them. */
struct EditorSnapshot
{
    juce::Image image;
    std::vector<ControlPlace> controls;
};

/** Creates a processor and its editor the way a host does, sizes the editor to
    `width` through its own size rules and renders it offscreen. */
EditorSnapshot renderEditorSnapshot (int width);

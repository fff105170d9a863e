#pragma once

#include <juce_graphics/juce_graphics.h>

/** The bold face that screen texts print their final percent sign in:
    "Consolas" where the system has it, otherwise the system's own bold
    monospaced face. */
juce::Font percentSignFont (float height);

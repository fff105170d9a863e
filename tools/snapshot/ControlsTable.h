#pragma once

#include "EditorSnapshot.h"

/** The controls as CSV: a header line, then one line per control in Tab
    order with its place in the snapshot's pixels:

        stop,title,x,y,width,height
        1,Upward compression,44,127,316,18
*/
juce::String controlsAsCsv (const std::vector<ControlPlace>& controls);

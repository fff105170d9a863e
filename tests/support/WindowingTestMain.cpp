// The test main of programs that open real windows: as TestMain, after the
// X set-up that a host application does before it opens any window.

#include "XlibHostSetup.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    prepareXlibLikeAHost();
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager must exist for anything that touches parameters'
// listeners, editors or hosted plug-ins.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

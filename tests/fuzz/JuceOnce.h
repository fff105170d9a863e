#pragma once

#include <juce_events/juce_events.h>

/** Starts JUCE's message manager on the first call and never shuts it down:
    libFuzzer ends the process with exit(), and by the time the destructor of
    a static initialiser would run, JUCE's own statics may already be gone. */
inline void initialiseJuceOnce()
{
    static const auto* const juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

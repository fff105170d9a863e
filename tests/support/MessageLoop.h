#pragma once

// Runs the message loop for a while, as a host's event loop runs between its
// other work: messages, timers and window events are delivered meanwhile.

#include "JuceCompat.h"

inline void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    do
    {
        if (!compat::dispatchNextPendingMessage())
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounterHiRes() < end);
}

#pragma once

// Real input on the X display the tests run on: pointer motion, buttons and
// keys go through the X server (its XTEST extension) exactly as a
// person's would, to whichever window is under the pointer.

#include <juce_gui_basics/juce_gui_basics.h>

class FakeInput
{
public:
    FakeInput();
    ~FakeInput();

    /** False when there is no display or it lacks the XTEST extension. */
    bool isAvailable() const noexcept { return display != nullptr; }

    void moveTo (juce::Point<int> screenPosition);
    void pressButton (int button = 1);
    void releaseButton (int button = 1);
    void holdShift (bool down);
    /** Presses and releases a key, named as X names it: "Tab", "Up", "Page_Up". */
    void tapKey (const char* keyName);

    /** Press, move in steps to `to`, release: a drag as a hand makes it. */
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 8);
    void click (juce::Point<int> at);
    void doubleClick (juce::Point<int> at);

private:
    void flushAndSettle();

    void* display = nullptr;
};

/** Runs the message loop for a while, so that windows, plug-in views and
    their events are handled. */
void pumpMessages (int milliseconds);

/*
 * Drives the real X server with synthetic pointer, button and key events, over a display
 * connection of its own. Each gesture is built from small steps: queue an event, flush it to the
 * server, then run the message loop so that windows in this process can react before the next
 * step. Apart from construction and destruction, the methods hand the connection straight to Xlib,
 * so isAvailable() must be true before they are called.
 */
#include "FakeInput.h"

#include "MessageLoop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// Long enough for the plug-in's own event handling to see each step.
constexpr int settleMilliseconds = 40;
} // namespace

void pumpMessages (int milliseconds)
{
    runMessageLoopFor (milliseconds);
}

FakeInput::FakeInput()
{
    auto* opened = XOpenDisplay (nullptr);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // A display without XTEST is closed and treated like no display at all, so one null check
    // covers both cases.
    if (opened != nullptr && !XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        opened = nullptr;
    }

    display = opened;
}

FakeInput::~FakeInput()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void FakeInput::flushAndSettle()
{
    // Xlib buffers requests on the client side; without the flush the loop could run before the
    // server has the event.
    XFlush (asDisplay (display));
    pumpMessages (settleMilliseconds);
}

void FakeInput::moveTo (juce::Point<int> screenPosition)
{
    // Screen -1 means the one the pointer is already on.
    XTestFakeMotionEvent (asDisplay (display), -1, screenPosition.x, screenPosition.y, CurrentTime);
    flushAndSettle();
}

void FakeInput::pressButton (int button)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned int)button, True, CurrentTime);
    flushAndSettle();
}

void FakeInput::releaseButton (int button)
{
    XTestFakeButtonEvent (asDisplay (display), (unsigned int)button, False, CurrentTime);
    flushAndSettle();
}

void FakeInput::holdShift (bool down)
{
    // The server keeps Shift down until the matching call with false, across all the calls in
    // between.
    const auto shift = XKeysymToKeycode (asDisplay (display), XK_Shift_L);
    XTestFakeKeyEvent (asDisplay (display), shift, down ? True : False, CurrentTime);
    flushAndSettle();
}

void FakeInput::tapKey (const char* keyName)
{
    const auto key = XKeysymToKeycode (asDisplay (display), XStringToKeysym (keyName));
    jassert (key != 0);
    XTestFakeKeyEvent (asDisplay (display), key, True, CurrentTime);
    flushAndSettle();
    XTestFakeKeyEvent (asDisplay (display), key, False, CurrentTime);
    flushAndSettle();
}

void FakeInput::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo (from);
    pressButton();

    // Multiplying before dividing makes the last step land exactly on the target: for -20 pixels
    // in 8 steps the offsets start at -2 and end at -20, whereas a truncated step of -2 would stop
    // at -16.
    for (int i = 1; i <= steps; ++i)
        moveTo (from + (to - from) * i / steps);

    releaseButton();
}

void FakeInput::click (juce::Point<int> at)
{
    moveTo (at);
    pressButton();
    releaseButton();
}

void FakeInput::doubleClick (juce::Point<int> at)
{
    // Both presses well inside the double-click time.
    moveTo (at);
    for (int i = 0; i < 2; ++i)
    {
        // Sent directly, since pressButton() and releaseButton() would each add a 40 ms wait
        // between the clicks.
        XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
        XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
        XFlush (asDisplay (display));
        pumpMessages (15);
    }
    pumpMessages (settleMilliseconds);
}

// The test main of programs that open real windows: as TestMain, plus the
// X set-up that a host application does before it opens any window.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
/** X errors are reported to the client that caused them; Xlib's default
    answer is to end the process. A host application installs a handler that
    lets it (and the plug-ins inside it) carry on, as JUCE does for its own
    applications; a bare test program has to do the same. */
int carryOnAfterXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // The host's and the plug-in's windowing share Xlib from one thread at a
    // time, but Xlib must be told it may be used from several.
    XInitThreads();
    XSetErrorHandler (carryOnAfterXError);

    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

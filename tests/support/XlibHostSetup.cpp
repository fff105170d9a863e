#include "XlibHostSetup.h"

#include <X11/Xlib.h>

namespace
{
/** Xlib's default answer to an X error is to end the process. A host lets
    itself, and the plug-ins inside it, carry on, as JUCE's own applications
    do. */
int carryOnAfterXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void prepareXlibLikeAHost()
{
    XInitThreads();
    XSetErrorHandler (carryOnAfterXError);
}

#pragma once

/** What a host application does with Xlib before it opens any window, and a
    bare test or benchmark program has to do itself (JUCE does it only for
    applications of its own, not for plain programs): tell Xlib that several
    threads may use it, and let X errors be reported instead of ending the
    process. Call first thing in main, before JUCE is initialised. */
void prepareXlibLikeAHost();

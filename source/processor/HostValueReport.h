#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Tells the processor's listeners, and so the plug-in wrapper and through it
    the host, the current value of every parameter, as if each had just
    changed.

    JUCE's LV2 wrapper sends the host a parameter's value (a patch:Set
    message) only when the parameter changes, and it never answers a host
    that asks for the current values (patch:Get). A host that does not take
    the defaults from the bundle's description would then show values that
    the plug-in does not run with. Reporting every value once the wrapper
    listens, and again after each state restore, keeps such a host up to
    date. */
void reportAllParameterValues (juce::AudioProcessor& processor);

/** True for the wrappers that need reportAllParameterValues (LV2). */
bool wrapperReportsOnlyChangedValues (juce::AudioProcessor::WrapperType wrapper) noexcept;

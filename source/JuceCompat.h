#pragma once

// The few places where JUCE 7 and JUCE 8 differ for this project, kept in one
// spot so that the rest of the code reads the same under both.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
#else
namespace juce
#endif
{
// Defined by juce_events for its own event loops; declared by hand because
// no public header declares it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace compat
{
/** Delivers the next pending message or window event, if there is one;
    false when there was nothing to do. What JUCE's own loops do at each
    turn, for programs that run the loop themselves (the plug-in never runs
    a modal loop, so JUCE's runDispatchLoopUntil is not compiled in). */
inline bool dispatchNextPendingMessage()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
    return juce::dispatchNextMessageOnSystemQueue (true);
#endif
}

/** A font of the given typeface and height in JUCE units, with extra kerning. */
inline juce::Font fontFromTypeface (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (typeface).withHeight (height).withKerningFactor (kerning));
#else
    juce::Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    return font;
#endif
}

/** A system font requested by name; the platform substitutes a face if it lacks it. */
inline juce::Font namedFont (const juce::String& name, float height, int styleFlags)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (name, height, styleFlags));
#else
    return juce::Font (name, height, styleFlags);
#endif
}

/** Makes every raw value of the state (what the audio thread reads) and
    every value it saves exactly its parameter's value. JUCE 8's state starts
    a raw value at the default converted without snapping to the parameter's
    step and then ignores the snapped value as approximately equal, so a
    fresh instance would run (and save) its crossovers at 119.99999 Hz while
    the parameter says 120. Moving each parameter away and back, with the
    state written out in between, makes it take the exact value. JUCE 7
    compares exactly and needs nothing. */
inline void syncStateWithParameters ([[maybe_unused]] juce::AudioProcessorValueTreeState& state)
{
#if JUCE_MAJOR_VERSION >= 8
    for (auto* parameter : state.processor.getParameters())
    {
        const auto value = parameter->getValue();
        parameter->setValueNotifyingHost (value < 0.5f ? 1.0f : 0.0f);
        state.copyState(); // writes the far value out
        parameter->setValueNotifyingHost (value);
    }

    state.copyState();
#endif
}
} // namespace compat

#pragma once

// The few places where JUCE 7 and JUCE 8 differ for this project, kept in one
// spot so that the rest of the code reads the same under both.

#include <juce_graphics/juce_graphics.h>

namespace compat
{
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
} // namespace compat

#include "PercentSignFont.h"

#include "JuceCompat.h"

namespace
{
const juce::String preferredFamily { "Consolas" };

bool systemHasPreferredFamily()
{
    // Listing the installed families scans the font folders, so it is done once.
    static const bool found = juce::Font::findAllTypefaceNames().contains (preferredFamily);
    return found;
}
} // namespace

juce::Font percentSignFont (float height)
{
    // Asked for a family it lacks, JUCE substitutes its regular fallback face
    // (on Linux a proportional sans), and the sign loses the weight that keeps
    // it legible next to the blocky screen digits. A bold monospaced face of
    // the system is the closest stand-in.
    const auto family =
        systemHasPreferredFamily() ? preferredFamily : juce::Font::getDefaultMonospacedFontName();
    return compat::namedFont (family, height, juce::Font::bold);
}

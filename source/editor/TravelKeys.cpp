/*
 * Maps a key press to a new position on the travel, checking modifiers first, then the two ends,
 * then relative steps, and keeps no state between presses.
 */
#include "TravelKeys.h"

namespace travel_keys
{
namespace
{
    bool hasOnlyShiftOrNothing (const juce::ModifierKeys& modifiers)
    {
        return !modifiers.withoutFlags (juce::ModifierKeys::shiftModifier).isAnyModifierKeyDown();
    }

    /** How far a key moves, as a signed fraction of the travel; nothing for
        a key that is not a step. */
    std::optional<float> stepOf (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();
        const auto size = key.getModifiers().isShiftDown() ? fineStep : step;

        if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
            return size;
        if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
            return -size;
        // Shift passes the modifier check but does not shrink a page step, which ignores `size`.
        if (code == juce::KeyPress::pageUpKey)
            return pageStep;
        if (code == juce::KeyPress::pageDownKey)
            return -pageStep;

        return std::nullopt;
    }
} // namespace

std::optional<float> travelAfterKey (const juce::KeyPress& key, float travel)
{
    // Tested before Home and End too, so Ctrl+Home returns nothing instead of jumping to 0.
    if (!hasOnlyShiftOrNothing (key.getModifiers()))
        return std::nullopt;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::homeKey)
        return 0.0f;
    if (code == juce::KeyPress::endKey)
        return 1.0f;

    // Tests whether there is a step, not its sign; from 0.995, Up gives 1.005, which is clamped to
    // 1.
    if (const auto delta = stepOf (key))
        return juce::jlimit (0.0f, 1.0f, travel + *delta);

    return std::nullopt;
}

bool isResetKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) &&
           !key.getModifiers().isAnyModifierKeyDown();
}
} // namespace travel_keys

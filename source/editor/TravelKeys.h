#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** What the keys do on a control that moves along a travel, from 0 at one end
    to 1 at the other (a knob's sweep, a bar's length, a handle's way along
    the frequency axis).

    Up and Right raise, Down and Left lower by one step, a hundredth of the
    travel, or a tenth of that with shift; Page Up and Page Down move a tenth
    of the travel; Home and End go to the ends. Keys held with other
    modifiers (a host's shortcuts) move nothing. */
namespace travel_keys
{
inline constexpr float step = 0.01f;
inline constexpr float fineStep = step / 10.0f;
inline constexpr float pageStep = 0.1f;

/** Where `key` takes a control at `travel`, clamped to the travel; nothing
    for a key that does not move it. */
std::optional<float> travelAfterKey (const juce::KeyPress& key, float travel);

/** Delete or backspace without modifiers: back to the default. */
bool isResetKey (const juce::KeyPress& key);
} // namespace travel_keys

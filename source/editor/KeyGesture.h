#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The host gesture of a key press on a control: it begins with the first
    value the key sets, stays open while the key is held and repeats, and ends
    when the key comes up. A tap is one complete gesture (begin, value, end)
    and a held key one gesture however many steps it repeats, so hosts record
    automation from keys as from a drag.

    The release is noticed from the key-up event, and also by looking at the
    keyboard while the gesture is open, for hosts that keep key-up events to
    themselves. The owner ends the gesture when it loses focus and before it
    is destroyed (the attachment must still exist then). */
class KeyGesture : private juce::Timer
{
public:
    KeyGesture() = default;
    ~KeyGesture() override;

    /** Sets `value` through `attachment` as part of the key's gesture, which
        begins here unless it is already open. */
    void setValue (juce::ParameterAttachment& attachment, int keyCode, float value);

    /** Ends the gesture if the key that moved the value last is up. */
    void endIfKeyIsUp();

    /** Ends the gesture now, if one is open. */
    void end();

    bool isOpen() const noexcept { return attachment != nullptr; }

private:
    void timerCallback() override;

    juce::ParameterAttachment* attachment = nullptr; // while a gesture is open
    int keyCode = 0;

    JUCE_DECLARE_NON_COPYABLE (KeyGesture)
};

#pragma once

// Mouse events for a real component, built the way JUCE's own mouse source
// builds them: positions in the component's coordinates, the button held in
// the modifiers, a click count, and the press position for drags.

#include <juce_gui_basics/juce_gui_basics.h>

class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& componentToDrive)
        : component (componentToDrive)
    {
    }

    static constexpr int shift = juce::ModifierKeys::shiftModifier;
    static constexpr int rightButton = juce::ModifierKeys::rightButtonModifier;

    void press (juce::Point<float> position, int modifiers = 0, int clicks = 1)
    {
        downPosition = position;
        clickCount = clicks;
        // The left button unless the modifiers name another one.
        const auto named = modifiers & juce::ModifierKeys::allMouseButtonModifiers;
        buttons = named != 0 ? named : juce::ModifierKeys::leftButtonModifier;
        component.mouseDown (event (position, modifiers | buttons));
    }

    void drag (juce::Point<float> position, int modifiers = 0)
    {
        component.mouseDrag (event (position, modifiers | buttons, true));
    }

    void release (juce::Point<float> position, int modifiers = 0)
    {
        // JUCE reports a release with the modifiers of the moment before it,
        // the button still down.
        component.mouseUp (event (position, modifiers | buttons, position != downPosition));
    }

    /** Press and release at one spot. */
    void click (juce::Point<float> position, int modifiers = 0)
    {
        press (position, modifiers);
        release (position, modifiers);
    }

    /** Press, drag in steps to `to` and release there. */
    void dragFromTo (juce::Point<float> from, juce::Point<float> to, int modifiers = 0, int steps = 10)
    {
        press (from, modifiers);

        for (int i = 1; i <= steps; ++i)
            drag (from + (to - from) * ((float)i / (float)steps), modifiers);

        release (to, modifiers);
    }

    /** The full sequence of a double-click: two presses and releases, then
        the double-click itself, as JUCE delivers it after the second release. */
    void doubleClick (juce::Point<float> position, int modifiers = 0)
    {
        press (position, modifiers, 1);
        release (position, modifiers);
        press (position, modifiers, 2);
        release (position, modifiers);
        component.mouseDoubleClick (event (position, modifiers | buttons));
    }

    void wheel (juce::Point<float> position, float deltaY, int modifiers = 0)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        clickCount = 0;
        component.mouseWheelMove (event (position, modifiers), details);
    }

    void enter (juce::Point<float> position) { component.mouseEnter (event (position, 0)); }
    void exit (juce::Point<float> position) { component.mouseExit (event (position, 0)); }

private:
    juce::MouseEvent event (juce::Point<float> position, int modifiers, bool dragged = false) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 juce::ModifierKeys (modifiers),
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 now,
                 downPosition,
                 now,
                 clickCount,
                 dragged };
    }

    juce::Component& component;
    juce::Point<float> downPosition;
    int clickCount = 1;
    int buttons = juce::ModifierKeys::leftButtonModifier;
};

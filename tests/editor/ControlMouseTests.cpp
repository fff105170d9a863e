// The controls as a producer uses them, watched the way a host watches the
// parameters: every drag, press, wheel step and double-click on a real
// control, and the gestures and values the host receives for it.

#include "ParameterRecorder.h"
#include "SyntheticMouse.h"

#include "editor/Control.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

namespace
{
using controls::Control;

struct ControlCase
{
    const char* parameterId;
    Control::Style style;
    const char* caption;
    int width, height;
};

// Each style at the size the panel gives it.
const ControlCase amountKnob { "amount", Control::knob, "AMOUNT", 220, 290 };
const ControlCase upBar { "up", Control::percentBar, "UP", 700, 39 };
const ControlCase lowGainBar { "lowGain", Control::gainBar, "L", 365, 40 };
const ControlCase lowGainFader { "lowGain", Control::gainFader, "L", 84, 350 };

class ControlMouse : public testing::Test
{
protected:
    std::unique_ptr<Control> makeControl (const ControlCase& definition)
    {
        auto control = std::make_unique<Control> (parameter (definition.parameterId), typefaces,
                                                  definition.style, definition.caption, juce::Image());
        control->setBounds (0, 0, definition.width, definition.height);
        control->setVisible (true);
        return control;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }

    void setNormalised (const char* id, float normalised)
    {
        parameter (id).setValueNotifyingHost (normalised);
        recorder.clear();
    }

    float normalised (const char* id) { return parameter (id).getValue(); }

    GruxProcessor processor;
    Typefaces typefaces;
    ParameterRecorder recorder { processor };
};

TEST_F (ControlMouse, VerticalDragsMoveKnobsAndFadersByTheirTravel)
{
    const struct
    {
        const ControlCase& definition;
        float start, pixelsUp;
        int modifiers;
        float expected;
    } cases[] = {
        { amountKnob, 0.0f, 250.0f, 0, 1.0f },                      // the full travel
        { amountKnob, 0.0f, 400.0f, 0, 1.0f },                      // and no further
        { amountKnob, 0.5f, -125.0f, 0, 0.0f },                     // downwards to the minimum
        { amountKnob, 0.0f, 500.0f, SyntheticMouse::shift, 0.25f }, // shift: a quarter of the range
        { amountKnob, 1.0f, -2000.0f, SyntheticMouse::shift, 0.0f },
        { lowGainFader, 0.5f, 62.5f, 0, 0.75f },
        { lowGainFader, 0.5f, -1000.0f, SyntheticMouse::shift, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.definition.caption) + " from " + juce::String (c.start) + " by " +
                      juce::String (c.pixelsUp) + (c.modifiers != 0 ? " with shift" : ""));
        setNormalised (c.definition.parameterId, c.start);
        auto control = makeControl (c.definition);
        SyntheticMouse mouse (*control);

        const juce::Point<float> from { 40.0f, 150.0f };
        mouse.dragFromTo (from, from.translated (7.0f, -c.pixelsUp), c.modifiers, 40);

        EXPECT_NEAR (normalised (c.definition.parameterId), c.expected, 1.0e-4f);
        EXPECT_NEAR (control->getValue(), parameter (c.definition.parameterId).convertFrom0to1 (c.expected),
                     1.0e-3f);

        // One gesture from press to release, and never a value out of range.
        const auto index = indexOf (c.definition.parameterId);
        EXPECT_TRUE (recorder.isBalanced (index)) << recorder.describe (index);
        EXPECT_TRUE (recorder.describe (index).startsWith ("( v"));
        for (const auto& event : recorder.getEvents())
            EXPECT_TRUE (event.normalised >= 0.0f && event.normalised <= 1.0f);
    }
}

TEST_F (ControlMouse, BarsJumpToThePressAndFollowTheMouse)
{
    // percent bar: the bar runs from x = 94 to 586; gain bar from 42 to 295.
    const struct
    {
        const ControlCase& definition;
        float pressX;
        float expected;
    } cases[] = {
        { upBar, 94.0f, 0.0f },     { upBar, 10.0f, 0.0f },       { upBar, 340.0f, 0.5f },
        { upBar, 586.0f, 1.0f },    { upBar, 690.0f, 1.0f },      { lowGainBar, 42.0f, 0.0f },
        { lowGainBar, 0.0f, 0.0f }, { lowGainBar, 168.5f, 0.5f }, { lowGainBar, 360.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.definition.caption) + " pressed at " + juce::String (c.pressX));
        setNormalised (c.definition.parameterId, 0.3f);
        auto control = makeControl (c.definition);
        SyntheticMouse mouse (*control);

        mouse.click ({ c.pressX, 20.0f });

        EXPECT_NEAR (normalised (c.definition.parameterId), c.expected, 1.0e-4f);
        EXPECT_EQ (recorder.describe (indexOf (c.definition.parameterId)), "( v )");
    }

    // Without shift a bar follows the mouse's x wherever the press was.
    setNormalised ("up", 0.0f);
    auto bar = makeControl (upBar);
    SyntheticMouse mouse (*bar);
    mouse.press ({ 100.0f, 20.0f });
    mouse.drag ({ 340.0f, 35.0f });
    EXPECT_NEAR (normalised ("up"), 0.5f, 1.0e-4f);
    mouse.drag ({ 5000.0f, 35.0f });
    EXPECT_EQ (normalised ("up"), 1.0f);
    mouse.release ({ 5000.0f, 35.0f });
}

TEST_F (ControlMouse, ShiftOnABarMovesFinelyFromWhereItWas)
{
    for (const auto* definition : { &upBar, &lowGainBar })
    {
        SCOPED_TRACE (definition->caption);
        setNormalised (definition->parameterId, 0.0f);
        auto control = makeControl (*definition);
        SyntheticMouse mouse (*control);

        // A shift press anywhere does not jump the bar.
        mouse.press ({ 250.0f, 20.0f }, SyntheticMouse::shift);
        EXPECT_EQ (normalised (definition->parameterId), 0.0f);

        mouse.drag ({ 1250.0f, 20.0f }, SyntheticMouse::shift);
        EXPECT_NEAR (normalised (definition->parameterId), 0.5f, 1.0e-4f);

        // 2000 pixels cover the whole range.
        mouse.drag ({ 2250.0f, 20.0f }, SyntheticMouse::shift);
        EXPECT_EQ (normalised (definition->parameterId), 1.0f);

        // Letting go of shift mid-drag hands the bar back to the mouse's x.
        mouse.drag ({ 0.0f, 20.0f });
        EXPECT_EQ (normalised (definition->parameterId), 0.0f);
        mouse.release ({ 0.0f, 20.0f });

        EXPECT_TRUE (recorder.isBalanced (indexOf (definition->parameterId)));
    }
}

TEST_F (ControlMouse, DoubleClickResetsToTheDefaultAsOneCompleteGesture)
{
    const struct
    {
        const ControlCase& definition;
        const char* expectedEvents;
    } cases[] = {
        // A knob's presses move nothing; the reset is the only change.
        { amountKnob, "( ) ( v )" },
        // A bar's first press jumps to the click, then the reset follows.
        { upBar, "( v ) ( v )" },
        { lowGainFader, "( ) ( v )" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.definition.caption);
        setNormalised (c.definition.parameterId, 0.123f);
        auto control = makeControl (c.definition);
        SyntheticMouse mouse (*control);

        mouse.doubleClick ({ 150.0f, 20.0f });

        auto& p = parameter (c.definition.parameterId);
        EXPECT_FLOAT_EQ (normalised (c.definition.parameterId), p.getDefaultValue());
        EXPECT_EQ (recorder.describe (indexOf (c.definition.parameterId)), c.expectedEvents);
    }
}

TEST_F (ControlMouse, EachWheelStepIsAGestureOfItsOwn)
{
    const struct
    {
        float start, deltaY;
        int modifiers;
        float expected;
        const char* expectedEvents;
    } cases[] = {
        { 0.5f, 1.0f, 0, 0.6f, "( v )" },
        { 0.5f, -1.0f, 0, 0.4f, "( v )" },
        { 0.5f, 1.0f, SyntheticMouse::shift, 0.51f, "( v )" },
        { 0.95f, 1.0f, 0, 1.0f, "( v )" }, // clamped at the top
        { 1.0f, 1.0f, 0, 1.0f, "" },       // already there: the host hears nothing
        { 0.0f, -0.5f, 0, 0.0f, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " by " + juce::String (c.deltaY));
        setNormalised ("amount", c.start);
        auto control = makeControl (amountKnob);
        SyntheticMouse (*control).wheel ({ 100.0f, 100.0f }, c.deltaY, c.modifiers);

        EXPECT_NEAR (normalised ("amount"), c.expected, 1.0e-4f);
        EXPECT_EQ (recorder.describe (indexOf ("amount")), c.expectedEvents);
    }
}

TEST_F (ControlMouse, ClosingAControlMidDragEndsItsGesture)
{
    auto control = makeControl (amountKnob);
    SyntheticMouse mouse (*control);
    mouse.press ({ 100.0f, 100.0f });
    mouse.drag ({ 100.0f, 50.0f });

    control.reset();

    EXPECT_EQ (recorder.describe (indexOf ("amount")), "( v )");
}

TEST_F (ControlMouse, StrayEventsAndContextClicksEditNothing)
{
    setNormalised ("up", 0.3f);
    auto control = makeControl (upBar);
    SyntheticMouse mouse (*control);

    // A drag or release without a press, and the second press of a double-click.
    mouse.drag ({ 500.0f, 20.0f });
    mouse.release ({ 500.0f, 20.0f });
    mouse.press ({ 500.0f, 20.0f }, 0, 2);
    mouse.drag ({ 600.0f, 20.0f });
    mouse.release ({ 600.0f, 20.0f });

    // A right-click asks the host for its menu; outside an editor there is none.
    mouse.press ({ 500.0f, 20.0f }, SyntheticMouse::rightButton);
    mouse.drag ({ 550.0f, 20.0f }, SyntheticMouse::rightButton);
    mouse.release ({ 550.0f, 20.0f }, SyntheticMouse::rightButton);

    EXPECT_EQ (normalised ("up"), 0.3f);
    EXPECT_TRUE (recorder.getEvents().empty()) << recorder.describe (indexOf ("up"));
}

TEST_F (ControlMouse, BothControlsOfABandGainFollowEachOther)
{
    auto bar = makeControl (lowGainBar);
    auto fader = makeControl (lowGainFader);

    SyntheticMouse (*fader).dragFromTo ({ 40.0f, 200.0f }, { 40.0f, 137.5f }); // +0.25 of the range
    EXPECT_FLOAT_EQ (fader->getValue(), 6.0f);
    EXPECT_FLOAT_EQ (bar->getValue(), 6.0f);

    SyntheticMouse (*bar).click ({ 42.0f, 20.0f });
    EXPECT_FLOAT_EQ (bar->getValue(), -12.0f);
    EXPECT_FLOAT_EQ (fader->getValue(), -12.0f);

    // Host automation reaches both as well.
    parameter ("lowGain").setValueNotifyingHost (parameter ("lowGain").convertTo0to1 (3.5f));
    EXPECT_FLOAT_EQ (bar->getValue(), 3.5f);
    EXPECT_FLOAT_EQ (fader->getValue(), 3.5f);
}

TEST_F (ControlMouse, NamedForHostsAndScreenReaders)
{
    const std::pair<const ControlCase*, const char*> cases[] = {
        { &amountKnob, "Amount" },
        { &upBar, "Upward compression" },
        { &lowGainBar, "Low band gain" },
        { &lowGainFader, "Low band gain" },
    };

    for (const auto& [definition, name] : cases)
    {
        auto control = makeControl (*definition);
        EXPECT_EQ (control->getName(), name);
        EXPECT_EQ (control->getTitle(), name);
    }
}
} // namespace

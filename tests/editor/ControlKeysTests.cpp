// Every kind of control moved by keys, watched the way a host watches the
// parameters: each key press is one gesture, a held key one gesture however
// often it repeats, the ends of the travel send nothing, and keys never
// tangle with a mouse gesture.

#include "ParameterRecorder.h"
#include "SyntheticMouse.h"

#include "editor/Control.h"
#include "editor/Crossover.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using controls::Control;
using controls::Crossover;
using controls::CrossoverHandle;

const juce::KeyPress up { juce::KeyPress::upKey }, down { juce::KeyPress::downKey };
const juce::KeyPress left { juce::KeyPress::leftKey }, right { juce::KeyPress::rightKey };
const juce::KeyPress shiftUp { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0 };
const juce::KeyPress shiftLeft { juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0 };
const juce::KeyPress pageUp { juce::KeyPress::pageUpKey }, pageDown { juce::KeyPress::pageDownKey };
const juce::KeyPress home { juce::KeyPress::homeKey }, end { juce::KeyPress::endKey };
const juce::KeyPress deleteKey { juce::KeyPress::deleteKey }, backspace { juce::KeyPress::backspaceKey };
const juce::KeyPress commandUp { juce::KeyPress::upKey, juce::ModifierKeys::commandModifier, 0 };

class ControlKeys : public testing::Test
{
protected:
    ControlKeys()
    {
        crossover.setSize (332, 125); // its size on the panel

        for (auto* handle : crossover.getChildren())
            handles.push_back (dynamic_cast<CrossoverHandle*> (handle));
    }

    /** A control of the panel's, at the size the panel gives it. */
    std::unique_ptr<Control> makeControl (const char* id, Control::Style style, const char* caption)
    {
        auto control = std::make_unique<Control> (parameter (id), typefaces, style, caption, juce::Image());
        control->setSize (style == Control::knob ? 220 : style == Control::gainFader ? 84 : 365, 290);
        return control;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }
    float value (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void setValue (const char* id, float newValue)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (newValue));
        recorder.clear();
    }

    /** A tap as the window delivers it: the press, then the key coming up
        (no key is held on the test machine's keyboard). */
    static bool tap (juce::Component& control, const juce::KeyPress& key)
    {
        const auto used = control.keyPressed (key);
        control.keyStateChanged (false);
        return used;
    }

    GruxProcessor processor;
    Typefaces typefaces;
    Crossover crossover { processor, typefaces };
    std::vector<CrossoverHandle*> handles;
    ParameterRecorder recorder { processor };
};

TEST_F (ControlKeys, EachKeyMovesEachKindOfControlAsOneGesture)
{
    auto amountKnob = makeControl ("amount", Control::knob, "AMOUNT");
    auto outputKnob = makeControl ("output", Control::knob, "OUTPUT");
    auto upBar = makeControl ("up", Control::percentBar, "UP");
    auto lowGainBar = makeControl ("lowGain", Control::gainBar, "L");
    auto midGainFader = makeControl ("midGain", Control::gainFader, "M");
    ASSERT_EQ (handles.size(), 2u);
    auto& lowHandle = *handles[0];
    auto& highHandle = *handles[1];

    // On the crossover a step is the same musical interval everywhere: a
    // hundredth of the handle's way along the logarithmic axis.
    const auto lowStep = std::pow (1000.0f / 40.0f, 0.01f), highStep = std::pow (12000.0f / 1500.0f, 0.01f);

    const struct
    {
        juce::Component& control;
        const char* id;
        float start;
        juce::KeyPress key;
        float expected;
    } cases[] = {
        // Steps of a hundredth of the travel, a tenth of that with shift.
        { *amountKnob, "amount", 70.0f, up, 71.0f },
        { *amountKnob, "amount", 70.0f, right, 71.0f },
        { *amountKnob, "amount", 70.0f, down, 69.0f },
        { *amountKnob, "amount", 70.0f, left, 69.0f },
        { *amountKnob, "amount", 70.0f, shiftUp, 70.1f },
        { *outputKnob, "output", 0.0f, up, 0.48f },
        { *upBar, "up", 100.0f, up, 102.0f },
        { *lowGainBar, "lowGain", 0.0f, shiftLeft, -0.02f }, // -0.024 on the parameter's 0.01 grid
        { *midGainFader, "midGain", 3.0f, down, 2.76f },
        { lowHandle, "lowCrossover", 120.0f, up, 120.0f * lowStep },
        { highHandle, "highCrossover", 6200.0f, left, 6200.0f / highStep },
        // A tenth of the travel.
        { *amountKnob, "amount", 70.0f, pageUp, 80.0f },
        { *upBar, "up", 100.0f, pageDown, 80.0f },
        { *midGainFader, "midGain", 0.0f, pageUp, 2.4f },
        { highHandle, "highCrossover", 1500.0f, pageUp, 1500.0f * std::pow (highStep, 10.0f) },
        // The ends.
        { *amountKnob, "amount", 70.0f, home, 0.0f },
        { *outputKnob, "output", 0.0f, end, 24.0f },
        { *midGainFader, "midGain", 0.0f, home, -12.0f },
        { lowHandle, "lowCrossover", 120.0f, end, 1000.0f },
        { highHandle, "highCrossover", 6200.0f, home, 1500.0f },
        // The default, as a double-click gives it.
        { *amountKnob, "amount", 30.0f, deleteKey, 70.0f },
        { *upBar, "up", 13.0f, backspace, 100.0f },
        { *lowGainBar, "lowGain", -7.0f, deleteKey, 0.0f },
        { lowHandle, "lowCrossover", 700.0f, backspace, 120.0f },
        { highHandle, "highCrossover", 9000.0f, deleteKey, 6200.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.start) + ", " +
                      c.key.getTextDescription());
        setValue (c.id, c.start);

        EXPECT_TRUE (tap (c.control, c.key));

        const auto& range = parameter (c.id).getNormalisableRange();
        EXPECT_NEAR (value (c.id), c.expected, range.interval * 0.51f + std::abs (c.expected) * 1e-5f);
        EXPECT_EQ (recorder.describe (indexOf (c.id)), "( v )");
    }
}

TEST_F (ControlKeys, TheEndsAndTheDefaultSendNothingWhereTheValueAlreadyIs)
{
    auto amountKnob = makeControl ("amount", Control::knob, "AMOUNT");

    const struct
    {
        juce::Component& control;
        const char* id;
        float start;
        juce::KeyPress key;
    } cases[] = {
        { *amountKnob, "amount", 100.0f, up },           { *amountKnob, "amount", 100.0f, end },
        { *amountKnob, "amount", 0.0f, left },           { *amountKnob, "amount", 0.0f, pageDown },
        { *amountKnob, "amount", 70.0f, deleteKey },     { *handles[0], "lowCrossover", 1000.0f, pageUp },
        { *handles[1], "highCrossover", 1500.0f, down }, { *handles[1], "highCrossover", 6200.0f, backspace },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.start) + ", " +
                      c.key.getTextDescription());
        setValue (c.id, c.start);

        EXPECT_TRUE (tap (c.control, c.key)); // still the control's key: the host does not get it
        EXPECT_NEAR (value (c.id), c.start, 1e-3f);
        EXPECT_EQ (recorder.describe (indexOf (c.id)), "");
    }
}

TEST_F (ControlKeys, KeysThatAreNotTheControlsGoToTheHost)
{
    auto amountKnob = makeControl ("amount", Control::knob, "AMOUNT");
    setValue ("amount", 70.0f);

    // A host's shortcuts, and keys that move nothing.
    for (const auto& key :
         { commandUp, juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('a'),
           juce::KeyPress (juce::KeyPress::tabKey),
           juce::KeyPress (juce::KeyPress::deleteKey, juce::ModifierKeys::shiftModifier, 0) })
    {
        SCOPED_TRACE (key.getTextDescription());
        EXPECT_FALSE (tap (*amountKnob, key));
    }

    EXPECT_EQ (recorder.describe (indexOf ("amount")), "");
    EXPECT_EQ (value ("amount"), 70.0f);
}

TEST_F (ControlKeys, AHeldKeyRepeatsInsideOneGestureUntilItComesUp)
{
    auto fader = makeControl ("lowGain", Control::gainFader, "L");
    setValue ("lowGain", 0.0f);
    const auto index = indexOf ("lowGain");

    // The window repeats the press while the key is held, and says when a
    // key comes up; a key coming down says nothing about the held one.
    for (int i = 0; i < 3; ++i)
    {
        fader->keyStateChanged (true);
        fader->keyPressed (up);
    }
    EXPECT_EQ (recorder.describe (index), "( v v v");

    // Shift pressed while the arrow is held makes the steps finer, in the
    // same gesture.
    fader->keyPressed (shiftUp);
    fader->keyStateChanged (false);
    EXPECT_EQ (recorder.describe (index), "( v v v v )");
    EXPECT_NEAR (value ("lowGain"), 3 * 0.24f + 0.024f, 0.011f);

    // At the end of the travel a held key keeps its gesture and sends no more.
    recorder.clear();
    fader->keyPressed (end);
    fader->keyPressed (end);
    fader->keyPressed (up);
    fader->keyStateChanged (false);
    EXPECT_EQ (recorder.describe (index), "( v )");
}

TEST_F (ControlKeys, KeysAndTheMouseNeverOpenTwoGesturesAtOnce)
{
    auto knob = makeControl ("amount", Control::knob, "AMOUNT");
    const auto index = indexOf ("amount");
    SyntheticMouse mouse (*knob);
    const juce::Point<float> centre { 110.0f, 88.0f };

    // A press while a key is held ends the key's gesture before the drag's.
    setValue ("amount", 50.0f);
    knob->keyPressed (up);
    mouse.dragFromTo (centre, centre.translated (0.0f, -10.0f), 0, 2);
    EXPECT_TRUE (recorder.isBalanced (index)) << recorder.describe (index);
    EXPECT_TRUE (recorder.describe (index).startsWith ("( v ) ( v")) << recorder.describe (index);

    // Keys during a drag belong to nobody: the drag owns the gesture.
    setValue ("amount", 50.0f);
    mouse.press (centre);
    EXPECT_TRUE (tap (*knob, pageUp));
    mouse.release (centre);
    EXPECT_EQ (recorder.describe (index), "( )");
    EXPECT_EQ (value ("amount"), 50.0f);

    // The wheel and a double-click close a held key's gesture first.
    knob->keyPressed (up);
    mouse.wheel (centre, 1.0f);
    knob->keyPressed (down);
    mouse.doubleClick (centre);
    EXPECT_TRUE (recorder.isBalanced (index)) << recorder.describe (index);

    // The same on the crossover display, whose handles are keyed one by one.
    setValue ("lowCrossover", 120.0f);
    handles[0]->keyPressed (up);
    SyntheticMouse (crossover).dragFromTo ({ 86.0f, 40.0f }, { 100.0f, 40.0f }, 0, 2);
    EXPECT_TRUE (recorder.isBalanced (indexOf ("lowCrossover")))
        << recorder.describe (indexOf ("lowCrossover"));
}

TEST_F (ControlKeys, AControlClosedWhileAKeyIsHeldEndsTheGesture)
{
    auto knob = makeControl ("bitcrush", Control::knob, "BITCRUSH");
    setValue ("bitcrush", 0.0f);
    knob->keyPressed (up);
    knob.reset();
    EXPECT_EQ (recorder.describe (indexOf ("bitcrush")), "( v )");

    auto display = std::make_unique<Crossover> (processor, typefaces);
    recorder.clear();
    display->getChildComponent (1)->keyPressed (down);
    display.reset();
    EXPECT_EQ (recorder.describe (indexOf ("highCrossover")), "( v )");
}
} // namespace

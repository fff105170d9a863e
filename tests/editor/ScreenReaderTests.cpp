// What a screen reader finds in the open editor: a slider for each knob, bar,
// fader and crossover handle, named after its parameter and read as the
// panel shows it; the mode keys as a group of radio buttons. Values set
// through it are one host gesture each, and every change is announced,
// host automation included.

#include "EditorWindow.h"
#include "ParameterRecorder.h"

#include "editor/ValueAccessibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
// Opens the editor in a window and questions it through JUCE's accessibility handlers, as a screen
// reader would. The processor, the window on it and the recorder of host calls are new for each
// test, so parameters start at their defaults but carry over from case to case within a test.
// Changes run both ways: a parameter is set and the handlers' text, state and notification counts
// are read, or a handler is given a value and the parameter and the recorded gesture are checked.
// The editor hears of parameter changes through the message loop, so it has to run between a
// change and the reading.
class ScreenReader : public testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }
    float value (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void setValue (const char* id, float newValue)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (newValue));
    }

    /** Sets a parameter from a thread of its own, as host automation does,
        and lets the editor hear of it. */
    void automate (const char* id, float newValue)
    {
        // The thread is joined before the loop runs, so the new value is in place for the whole 50
        // ms and the captured pointers cannot outlive the call.
        std::thread host ([=] { setValue (id, newValue); });
        host.join();
        runMessageLoopFor (50);
    }

    // Gives null both when no component has that name and when the component's handler is of
    // another class. The occurrence tells apart controls that share a name: for a band gain, 0 is
    // the bar and 1 the fader.
    ValueAccessibilityHandler* handlerOf (const juce::String& name, int occurrence = 0)
    {
        auto* component = window.find (name, occurrence);
        return component == nullptr
                   ? nullptr
                   : dynamic_cast<ValueAccessibilityHandler*> (component->getAccessibilityHandler());
    }

    // The window and the recorder are both built on the processor, so it must be declared before
    // them: members are constructed in this order and destroyed in reverse.
    GruxProcessor processor;
    EditorWindow window { processor };
    ParameterRecorder recorder { processor };
};

TEST_F (ScreenReader, EveryControlIsNamedAfterItsParameterAndReadAsShown)
{
    // One gain above zero and one below, with the high band left at 0.0, cover the plus sign, the
    // minus sign and no sign at all.
    setValue ("lowGain", 3.0f);
    setValue ("midGain", -2.5f);
    runMessageLoopFor (50);
    using Role = juce::AccessibilityRole;

    const struct
    {
        const char* name;
        int occurrence;
        Role role;
        const char* valueText; // nothing for the keys, which are checked or not
    } cases[] = {
        { "Upward compression", 0, Role::slider, "100 %" },
        { "Downward compression", 0, Role::slider, "100 %" },
        { "Low band gain", 0, Role::slider, "+3.0 dB" }, // the bar...
        { "Mid band gain", 0, Role::slider, "-2.5 dB" },
        { "High band gain", 0, Role::slider, "0.0 dB" },
        { "Low crossover", 0, Role::slider, "120 Hz" },
        { "High crossover", 0, Role::slider, "6.20 kHz" },
        { "Amount", 0, Role::slider, "70 %" },
        { "Bitcrush", 0, Role::slider, "0 %" },
        { "Output", 0, Role::slider, "0.0 dB" },
        { "Low band gain", 1, Role::slider, "+3.0 dB" }, // ...and the fader
        { "Compression character", 0, Role::group, "PUNCH" },
        { "SMOOTH", 0, Role::radioButton, "" },
        { "PUNCH", 0, Role::radioButton, "" },
        { "DESTROY", 0, Role::radioButton, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.occurrence));
        auto* component = window.find (c.name, c.occurrence);
        ASSERT_NE (component, nullptr);
        auto* handler = component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);

        EXPECT_EQ (handler->getRole(), c.role);
        EXPECT_EQ (handler->getTitle(), c.name);
        EXPECT_FALSE (handler->isIgnored());

        if (c.role == Role::radioButton)
        {
            EXPECT_TRUE (handler->getCurrentState().isCheckable());
            // The mode is not set in this test, so the checked key is that of the default choice.
            EXPECT_EQ (handler->getCurrentState().isChecked(), juce::String (c.name) == "PUNCH");
            continue;
        }

        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.valueText);
        // Only the group refuses to be written to; the mode is changed through its keys.
        EXPECT_EQ (handler->getValueInterface()->isReadOnly(), c.role == Role::group);
    }

    // Pointing at the crossover display finds the nearer handle's slider.
    auto* root = window.editor.getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    for (const auto& [x, title] :
         { std::pair (500.0f, "Low crossover"), std::pair (780.0f, "High crossover") })
    {
        // The point is in design units: (500, 430) times 0.45 is (225, 193.5) in the editor. It
        // then becomes a screen position, which is what getChildAt expects.
        const auto onScreen = window.editor.localPointToGlobal (juce::Point<float> (x, 430.0f) * 0.45f);
        auto* pointed = root->getChildAt (onScreen.roundToInt());
        ASSERT_NE (pointed, nullptr);
        EXPECT_EQ (pointed->getTitle(), title);
    }
}

TEST_F (ScreenReader, SlidersGiveTheParametersRangeAndAKeyStepAsTheirInterval)
{
    const struct
    {
        const char* name;
        // On a linear range the interval is a hundredth of the span: Output has 48 dB, so 0.48. A
        // crossover step is a hundredth of the range's ratio, taken from the current frequency:
        // 1000 / 40 is 25, so from 120 Hz it is about 3.9 Hz, and from 6200 Hz with a ratio of 8
        // about 130 Hz.
        double minimum, maximum, interval;
    } cases[] = {
        { "Amount", 0.0, 100.0, 1.0 },
        { "Output", -24.0, 24.0, 0.48 },
        { "Upward compression", 0.0, 200.0, 2.0 },
        { "Mid band gain", -12.0, 12.0, 0.24 },
        // On the crossover a key step is the same interval at every frequency.
        { "Low crossover", 40.0, 1000.0, 120.0 * (std::pow (25.0, 0.01) - 1.0) },
        { "High crossover", 1500.0, 12000.0, 6200.0 * (std::pow (8.0, 0.01) - 1.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* handler = handlerOf (c.name);
        ASSERT_NE (handler, nullptr);
        const auto range = handler->getValueInterface()->getRange();

        ASSERT_TRUE (range.isValid());
        EXPECT_EQ (range.getMinimumValue(), c.minimum);
        EXPECT_EQ (range.getMaximumValue(), c.maximum);
        // The tolerance is a thousandth of the interval itself, so small and large steps are
        // checked equally strictly.
        EXPECT_NEAR (range.getInterval(), c.interval, c.interval * 1e-3);
    }

    // At the top a step reaches down instead of past the end.
    setValue ("amount", 100.0f);
    runMessageLoopFor (50);
    EXPECT_NEAR (handlerOf ("Amount")->getValueInterface()->getRange().getInterval(), 1.0, 1e-3);
}

TEST_F (ScreenReader, AValueSetByAScreenReaderIsOneGesture)
{
    const struct
    {
        const char* name;
        const char* id;
        // The order of the cases matters for the high crossover: it starts at 6200 Hz, so it goes
        // to 1500 first to make the later "6.20 kHz" a real change.
        std::function<void (juce::AccessibilityValueInterface&)> set;
        float expected;
    } cases[] = {
        { "Amount", "amount", [] (auto& v) { v.setValue (55.0); }, 55.0f },
        { "Amount", "amount", [] (auto& v) { v.setValue (250.0); }, 100.0f }, // clamped to the range
        { "Output", "output", [] (auto& v) { v.setValueAsString ("-6.5 dB"); }, -6.5f },
        { "High band gain", "highGain", [] (auto& v) { v.setValue (-30.0); }, -12.0f },
        { "High crossover", "highCrossover", [] (auto& v) { v.setValueAsString ("1.5 kHz"); }, 1500.0f },
        // As the display shows it, with the decimals that make the difference.
        { "High crossover", "highCrossover", [] (auto& v) { v.setValueAsString ("6.20 kHz"); }, 6200.0f },
        { "Low crossover", "lowCrossover", [] (auto& v) { v.setValueAsString ("250 Hz"); }, 250.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        recorder.clear();
        auto* handler = handlerOf (c.name);
        ASSERT_NE (handler, nullptr);

        // No message loop runs before the checks, so the value and its whole gesture must reach
        // the parameter before this call returns.
        c.set (*handler->getValueInterface());

        EXPECT_NEAR (value (c.id), c.expected, 0.051f);
        EXPECT_EQ (recorder.describe (indexOf (c.id)), "( v )");
    }

    // Nothing that is not a number reaches the host.
    recorder.clear();
    handlerOf ("Amount")->getValueInterface()->setValue (std::nan (""));
    // Infinity is dropped, not clamped to the maximum as the finite 250 above is.
    handlerOf ("Amount")->getValueInterface()->setValue (HUGE_VAL);
    handlerOf ("Amount")->getValueInterface()->setValueAsString ("loud");
    EXPECT_EQ (recorder.describe (indexOf ("amount")), "");

    // Pressing a radio button chooses its character, as a click does.
    recorder.clear();
    auto* destroy = window.find ("DESTROY")->getAccessibilityHandler();
    ASSERT_TRUE (destroy->getActions().invoke (juce::AccessibilityActionType::press));
    // Unlike a slider's value, the button's click arrives through the message loop.
    runMessageLoopFor (50);
    EXPECT_EQ (recorder.describe (indexOf ("mode")), "( v )");
    EXPECT_TRUE (destroy->getCurrentState().isChecked());
}

TEST_F (ScreenReader, EveryChangeIsAnnouncedHostAutomationIncluded)
{
    // The count only grows over the handler's life, so the checks compare it before and after a
    // change.
    const auto announcements = [this] (const char* name, int occurrence = 0)
    { return handlerOf (name, occurrence)->getNumValueNotifications(); };

    const struct
    {
        const char* id;
        float newValue;
        std::vector<std::pair<const char*, int>> announcedBy; // a band gain has two controls
        const char* text;
    } cases[] = {
        { "amount", 42.0f, { { "Amount", 0 } }, "42 %" },
        { "lowGain", 1.3f, { { "Low band gain", 0 }, { "Low band gain", 1 } }, "+1.3 dB" },
        { "highCrossover", 9000.0f, { { "High crossover", 0 } }, "9.00 kHz" },
        { "mode", 2.0f, { { "Compression character", 0 } }, "DESTROY" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        std::vector<int> before;
        for (const auto& [name, occurrence] : c.announcedBy)
            before.push_back (announcements (name, occurrence));
        // Neither of these two controls belongs to a parameter in the cases, so their sum must
        // stay the same throughout.
        const auto others = announcements ("Low crossover") + announcements ("Bitcrush");

        automate (c.id, c.newValue);

        for (size_t i = 0; i < c.announcedBy.size(); ++i)
        {
            const auto& [name, occurrence] = c.announcedBy[i];
            // Exactly one more: this catches a missing announcement as well as a doubled one. For
            // lowGain the bar and the fader must each announce once.
            EXPECT_EQ (announcements (name, occurrence), before[i] + 1) << name;
            EXPECT_EQ (handlerOf (name, occurrence)->getValueInterface()->getCurrentValueAsString(), c.text);
        }

        EXPECT_EQ (announcements ("Low crossover") + announcements ("Bitcrush"), others);
    }

    // The last case left the mode at 2, so the keys' checked states must have followed automation
    // too, not just the group's text.
    EXPECT_TRUE (window.find ("DESTROY")->getAccessibilityHandler()->getCurrentState().isChecked());
    EXPECT_FALSE (window.find ("PUNCH")->getAccessibilityHandler()->getCurrentState().isChecked());
}
} // namespace

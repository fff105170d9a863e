// The open editor driven from the keyboard, as its window receives keys: Tab
// goes round every control in the panel's reading order, the focused control
// alone shows a ring and takes the arrow keys, and a click focuses what it
// lands on. These tests move the display's keyboard focus, so they run on a
// display of their own (see tests/CMakeLists.txt).

#include "EditorWindow.h"
#include "ImageProbe.h"
#include "ParameterRecorder.h"

#include <gtest/gtest.h>

namespace
{
const juce::KeyPress tab { juce::KeyPress::tabKey };
const juce::KeyPress shiftTab { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 };

// A point of the panel off every control: a click there hands the focus back
// to the window.
const juce::Point<float> offTheControls { 450.0f, 200.0f };

// The tab stops, from the top of the panel down.
const juce::StringArray readingOrder { "Upward compression",
                                       "Downward compression",
                                       "Low band gain",
                                       "Mid band gain",
                                       "High band gain",
                                       "Low crossover",
                                       "High crossover",
                                       "Amount",
                                       "Bitcrush",
                                       "Output",
                                       "Low band gain",
                                       "Mid band gain",
                                       "High band gain",
                                       "SMOOTH",
                                       "PUNCH",
                                       "DESTROY" };

class FocusedEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (window.focusWindow()) << "the test window did not get the keyboard focus";
        ASSERT_TRUE (window.editor.hasKeyboardFocus (false));
        recorder.clear();
    }

    juce::String focusedName() const
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == nullptr          ? "(nothing)"
               : focused == &window.editor ? "(the window)"
                                           : focused->getName();
    }

    juce::Component& panel() { return *window.editor.getChildComponent (0); }

    juce::Image panelImage()
    {
        return panel().createComponentSnapshot (panel().getLocalBounds(), true, 1.0f);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }

    GruxProcessor processor;
    EditorWindow window { processor };
    ParameterRecorder recorder { processor };
};

TEST_F (FocusedEditor, TabGoesRoundTheControlsInReadingOrder)
{
    // From the window, Tab enters at the first control...
    juce::StringArray visited;
    for (int i = 0; i <= readingOrder.size(); ++i)
    {
        window.tap (tab);
        visited.add (focusedName());
    }

    // ...and goes round, back to the first after the last.
    auto expected = readingOrder;
    expected.add (readingOrder[0]);
    EXPECT_EQ (visited, expected);

    // Shift-tab goes the other way, entering at the last.
    window.click (offTheControls);
    visited.clear();
    for (int i = 0; i < readingOrder.size(); ++i)
    {
        window.tap (shiftTab);
        visited.insert (0, focusedName());
    }
    EXPECT_EQ (visited, readingOrder);
}

TEST_F (FocusedEditor, OnlyTheFocusedControlShowsARing)
{
    const auto unfocused = panelImage();

    for (int i = 0; i < readingOrder.size(); ++i)
    {
        window.tap (tab);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        SCOPED_TRACE (focused->getName());

        // The ring changes the picture inside the focused control only.
        const auto changed = changedArea (panelImage(), unfocused);
        EXPECT_FALSE (changed.isEmpty());
        EXPECT_TRUE (panel().getLocalArea (focused, focused->getLocalBounds()).contains (changed))
            << changed.toString();
    }

    // With the focus back on the window the panel looks as before.
    window.click (offTheControls);
    EXPECT_EQ (countChangedPixels (panelImage(), unfocused), 0);
}

TEST_F (FocusedEditor, KeysGoToTheFocusedControl)
{
    // The first stop, the UP bar: one step up, as one gesture.
    window.tap (tab);
    ASSERT_EQ (focusedName(), "Upward compression");
    window.tap (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (parameter ("up").getValue(), 0.51f);
    EXPECT_EQ (recorder.describe (indexOf ("up")), "( v )");

    // Five more stops: the low crossover handle, to its top.
    for (int i = 0; i < 5; ++i)
        window.tap (tab);
    ASSERT_EQ (focusedName(), "Low crossover");
    window.tap (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_EQ (parameter ("lowCrossover").getValue(), 1.0f);

    // On the mode keys Right chooses the next character and follows it.
    window.click (offTheControls);
    window.tap (shiftTab);
    window.tap (shiftTab);
    ASSERT_EQ (focusedName(), "PUNCH");
    window.tap (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (focusedName(), "DESTROY");
    EXPECT_EQ (parameter ("mode").getValue(), 1.0f);
}

TEST_F (FocusedEditor, AClickFocusesTheControlItLandsOn)
{
    const struct
    {
        juce::Point<float> onPanel;
        const char* focused;
    } clicks[] = {
        { { 175.0f, 600.0f }, "Amount" },
        { { 366.0f, 1050.0f }, "Low band gain" },
        { { 780.0f, 430.0f }, "High crossover" }, // the nearer handle
        { { 500.0f, 430.0f }, "Low crossover" },
        { { 686.0f, 1320.0f }, "DESTROY" },
        { offTheControls, "(the window)" }, // the panel itself: no control
        { { 450.0f, 303.0f }, "Upward compression" },
        { { 332.0f, 1320.0f }, "Upward compression" }, // between two mode keys: nothing changes
    };

    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.onPanel.toString());
        window.click (click.onPanel);
        EXPECT_EQ (focusedName(), click.focused);
    }

    // A click focuses, and keys then move what was clicked.
    window.click ({ 725.0f, 800.0f });
    ASSERT_EQ (focusedName(), "Output");
    recorder.clear();
    window.tap (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_EQ (parameter ("output").getValue(), 0.0f);
    EXPECT_EQ (recorder.describe (indexOf ("output")), "( v )");
}

TEST_F (FocusedEditor, TheWindowGettingTheFocusLeavesAFocusedControlFocused)
{
    // The window system's news that the window has the focus can come after
    // a click has focused a control; the window then hands the focus to its
    // top component, here the editor itself.
    window.click ({ 175.0f, 600.0f });
    ASSERT_EQ (focusedName(), "Amount");
    window.peer().handleFocusGain();
    EXPECT_EQ (focusedName(), "Amount");

    // A window that loses the focus and gets it back focuses that control again.
    window.peer().handleFocusLoss();
    EXPECT_EQ (focusedName(), "(nothing)");
    window.peer().handleFocusGain();
    EXPECT_EQ (focusedName(), "Amount");

    // Off the controls again, the editor takes it as before.
    window.click (offTheControls);
    window.peer().handleFocusLoss();
    window.peer().handleFocusGain();
    EXPECT_EQ (focusedName(), "(the window)");
}

TEST_F (FocusedEditor, MovingTheFocusEndsAHeldKeysGesture)
{
    window.tap (tab);
    window.peer().handleKeyUpOrDown (true);
    window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::pageUpKey));
    EXPECT_EQ (recorder.describe (indexOf ("up")), "( v");

    window.peer().handleKeyPress (tab);
    EXPECT_EQ (recorder.describe (indexOf ("up")), "( v )");
    EXPECT_EQ (focusedName(), "Downward compression");
}
} // namespace

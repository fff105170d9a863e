// The mode keys: exactly the key of the parameter's current choice is lit,
// a click asks the host for one complete change, and automation moves the
// lit key without any click.

#include "MessageLoop.h"
#include "ParameterRecorder.h"
#include "SyntheticMouse.h"

#include "editor/Mode.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using controls::Mode;

class ModeSelector : public testing::Test
{
protected:
    void SetUp() override { setMode (1); }

    std::unique_ptr<Mode> makeSelector()
    {
        auto selector = std::make_unique<Mode> (processor, typefaces);
        selector->setBounds (0, 0, 690, 78);
        selector->setVisible (true);
        recorder.clear();
        return selector;
    }

    juce::RangedAudioParameter& modeParameter() { return *processor.parameters.getParameter ("mode"); }

    void setMode (int index)
    {
        modeParameter().setValueNotifyingHost (modeParameter().convertTo0to1 ((float)index));
    }

    static juce::Button& key (Mode& selector, int index)
    {
        return *dynamic_cast<juce::Button*> (selector.getChildComponent (index));
    }

    /** The lit keys, e.g. "PUNCH". */
    static juce::String litKeys (Mode& selector)
    {
        juce::StringArray lit;
        for (int i = 0; i < 3; ++i)
            if (key (selector, i).getToggleState())
                lit.add (key (selector, i).getName());
        return lit.joinIntoString (" ");
    }

    GruxProcessor processor;
    Typefaces typefaces;
    ParameterRecorder recorder { processor };
};

TEST_F (ModeSelector, LightsTheCurrentChoiceFromTheStart)
{
    const char* names[] = { "SMOOTH", "PUNCH", "DESTROY" };

    for (int index = 0; index < 3; ++index)
    {
        setMode (index);
        auto selector = makeSelector();
        EXPECT_EQ (litKeys (*selector), names[index]);
        EXPECT_EQ (selector->getCurrentIndex(), index);
    }
}

TEST_F (ModeSelector, AClickOnAnUnlitKeyIsOneCompleteChange)
{
    auto selector = makeSelector();
    const auto index = modeParameter().getParameterIndex();

    // The lit key: nothing reaches the host.
    SyntheticMouse (key (*selector, 1)).click ({ 100.0f, 40.0f });
    EXPECT_EQ (recorder.describe (index), "");

    SyntheticMouse (key (*selector, 2)).click ({ 100.0f, 40.0f });
    EXPECT_EQ (recorder.describe (index), "( v )");
    EXPECT_EQ (processor.parameters.getRawParameterValue ("mode")->load(), 2.0f);
    EXPECT_EQ (litKeys (*selector), "DESTROY");
    EXPECT_EQ (selector->getCurrentIndex(), 2);

    // A right-click asks for the host's menu and selects nothing.
    recorder.clear();
    SyntheticMouse mouse (key (*selector, 0));
    mouse.press ({ 100.0f, 40.0f }, SyntheticMouse::rightButton);
    mouse.release ({ 100.0f, 40.0f }, SyntheticMouse::rightButton);
    EXPECT_EQ (recorder.describe (index), "");
    EXPECT_EQ (litKeys (*selector), "DESTROY");
}

TEST_F (ModeSelector, HostAutomationMovesTheLitKey)
{
    auto selector = makeSelector();

    // From the host's own thread: the key follows once the message thread
    // has delivered the change.
    std::thread host ([this] { setMode (0); });
    host.join();

    for (int i = 0; i < 50 && selector->getCurrentIndex() != 0; ++i)
        runMessageLoopFor (10);

    EXPECT_EQ (litKeys (*selector), "SMOOTH");
    EXPECT_EQ (selector->getCurrentIndex(), 0);
    EXPECT_TRUE (recorder.describe (modeParameter().getParameterIndex()) == "v");
}

TEST_F (ModeSelector, KeysChooseAndStepThroughTheCharacters)
{
    auto selector = makeSelector();
    const auto index = modeParameter().getParameterIndex();
    const auto press = [&selector] (int keyIndex, const juce::KeyPress& keyPress)
    { return static_cast<juce::Component&> (key (*selector, keyIndex)).keyPressed (keyPress); };
    const juce::KeyPress left (juce::KeyPress::leftKey), right (juce::KeyPress::rightKey);

    // Left and Right choose the neighbour, each one complete change; the
    // ends do not wrap round.
    EXPECT_TRUE (press (1, right));
    EXPECT_EQ (litKeys (*selector), "DESTROY");
    EXPECT_TRUE (press (2, right));
    EXPECT_EQ (litKeys (*selector), "DESTROY");
    EXPECT_TRUE (press (2, left));
    EXPECT_TRUE (press (1, left));
    EXPECT_TRUE (press (0, left));
    EXPECT_EQ (litKeys (*selector), "SMOOTH");
    EXPECT_EQ (recorder.describe (index), "( v ) ( v ) ( v )");

    // Space and Return choose the key they are pressed on, as a click does
    // (the click comes from the message loop, with the key flashing down).
    recorder.clear();
    EXPECT_TRUE (press (2, juce::KeyPress (juce::KeyPress::spaceKey)));
    runMessageLoopFor (50);
    EXPECT_EQ (litKeys (*selector), "DESTROY");
    EXPECT_TRUE (press (1, juce::KeyPress (juce::KeyPress::returnKey)));
    runMessageLoopFor (50);
    EXPECT_EQ (litKeys (*selector), "PUNCH");
    EXPECT_EQ (recorder.describe (index), "( v ) ( v )");

    // Other keys, and arrows held with a host's modifiers, are the host's.
    recorder.clear();
    EXPECT_FALSE (press (1, juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (
        press (1, juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (recorder.describe (index), "");
}

TEST_F (ModeSelector, KeysShareTheWidthWithGaps)
{
    auto selector = makeSelector();
    EXPECT_EQ (key (*selector, 0).getBounds(), juce::Rectangle<int> (0, 0, 218, 78));
    EXPECT_EQ (key (*selector, 1).getBounds(), juce::Rectangle<int> (236, 0, 218, 78));
    EXPECT_EQ (key (*selector, 2).getBounds(), juce::Rectangle<int> (472, 0, 218, 78));

    // Too narrow for its gaps: the keys shrink to nothing rather than overlap.
    selector->setBounds (0, 0, 30, 78);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (key (*selector, i).getWidth(), 0);
}

TEST_F (ModeSelector, AHeldKeyIsDrawnLitAndAnUnlitOneDark)
{
    auto selector = makeSelector();
    auto& smooth = key (*selector, 0);

    // The cap left of its caption: amber when lit, dark grey-brown when not.
    const auto capColour = [&smooth]
    {
        const auto image = smooth.createComponentSnapshot (smooth.getLocalBounds());
        return image.getPixelAt (14, 24);
    };
    const auto isAmber = [] (juce::Colour c) { return c.getRed() > 120 && c.getRed() > c.getBlue() + 60; };

    EXPECT_FALSE (isAmber (capColour()));

    SyntheticMouse mouse (smooth);
    mouse.press ({ 100.0f, 40.0f });
    EXPECT_TRUE (smooth.isDown());
    EXPECT_TRUE (isAmber (capColour()));
    mouse.release ({ 100.0f, 40.0f });

    EXPECT_TRUE (isAmber (capColour())); // now selected
}
} // namespace

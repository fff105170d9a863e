// What a DAW user does: the built VST3 is loaded through its entry points,
// its editor opens in a real window, and the mouse and the keyboard (real X
// input) drag, click and key the controls at two window sizes. The host's
// view of the parameters must follow: the values and one gesture per edit.

#include "FakeInput.h"
#include "ParameterRecorder.h"
#include "PluginHost.h"
#include "ResidentMemory.h"

#include <gtest/gtest.h>

namespace
{
constexpr float designWidth = 900.0f;

class HostedEditorWindow : public testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        host = std::make_unique<PluginHost>();
        instance = host->load (GRUX_TEST_VST3, {}, 44100.0, 512);
        editor.reset (instance->createEditorIfNeeded());

        if (editor == nullptr)
            return;

        // A top-level window of its own, as a host gives its plug-in windows.
        editor->addToDesktop (0);
        editor->setTopLeftPosition (20, 20);
        editor->setVisible (true);
        pumpMessages (500);
    }

    static void TearDownTestSuite()
    {
        editor.reset();
        instance.reset();
        host.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "needs an X display with the XTEST extension";
        ASSERT_NE (editor, nullptr);

        // The host proposes the size; the plug-in's own rules confirm it.
        const auto width = GetParam();
        editor->setSize (width, juce::roundToInt ((float)width * 1400.0f / designWidth));
        pumpMessages (300);
        ASSERT_EQ (editor->getWidth(), width);
        scale = (float)width / designWidth;
        recorder.clear();
    }

    /** A point of the panel (in design units) on the screen. */
    juce::Point<int> onScreen (float x, float y) const
    {
        return editor->getScreenPosition() + (juce::Point<float> (x, y) * scale).roundToInt();
    }

    static juce::AudioProcessorParameter& parameter (int index) { return *instance->getParameters()[index]; }

    /** Sets a value as host automation would, before the edit under test. */
    void setNormalised (int index, float normalised)
    {
        parameter (index).setValueNotifyingHost (normalised);
        pumpMessages (100);
        recorder.clear();
    }

    enum Index
    {
        amount = 0,
        up = 3,
        midGain = 6,
        lowCrossover = 8,
        mode = 10
    };

    static std::unique_ptr<PluginHost> host;
    static std::unique_ptr<juce::AudioPluginInstance> instance;
    static std::unique_ptr<juce::AudioProcessorEditor> editor;

    FakeInput input;
    float scale = 1.0f;
    ParameterRecorder recorder { *instance };
};

std::unique_ptr<PluginHost> HostedEditorWindow::host;
std::unique_ptr<juce::AudioPluginInstance> HostedEditorWindow::instance;
std::unique_ptr<juce::AudioProcessorEditor> HostedEditorWindow::editor;

TEST_P (HostedEditorWindow, DraggingTheAmountKnobUpRaisesAmount)
{
    setNormalised (amount, 0.5f);

    // 20 screen pixels up are 20 / scale panel units, 0.004 of the range each.
    const auto knobCentre = onScreen (175.0f, 623.0f);
    input.drag (knobCentre, knobCentre.translated (0, -20));

    EXPECT_NEAR (parameter (amount).getValue(), 0.5f + 0.004f * 20.0f / scale, 0.01f);
    EXPECT_TRUE (recorder.isBalanced (amount)) << recorder.describe (amount);
    EXPECT_TRUE (recorder.describe (amount).startsWith ("( v"));
}

TEST_P (HostedEditorWindow, ShiftDragMovesTheKnobFinely)
{
    setNormalised (amount, 0.5f);

    const auto knobCentre = onScreen (175.0f, 623.0f);
    input.holdShift (true);
    input.drag (knobCentre, knobCentre.translated (0, -40));
    input.holdShift (false);

    EXPECT_NEAR (parameter (amount).getValue(), 0.5f + 0.0005f * 40.0f / scale, 0.005f);
    EXPECT_TRUE (recorder.isBalanced (amount));
}

TEST_P (HostedEditorWindow, ClickingTheUpBarSetsWhereItWasClicked)
{
    setNormalised (up, 0.9f);

    // The bar runs from x = 194 to 686 on the panel; a quarter of the way in.
    input.click (onScreen (194.0f + 0.25f * 492.0f, 303.0f));

    EXPECT_NEAR (parameter (up).getValue(), 0.25f, 0.01f);
    EXPECT_EQ (recorder.describe (up), "( v )");
}

TEST_P (HostedEditorWindow, ModeKeysSelectTheCharacter)
{
    input.click (onScreen (686.0f, 1320.0f)); // DESTROY
    EXPECT_EQ (parameter (mode).getValue(), 1.0f);

    input.click (onScreen (214.0f, 1320.0f)); // SMOOTH
    EXPECT_EQ (parameter (mode).getValue(), 0.0f);

    input.click (onScreen (214.0f, 1320.0f)); // already lit: nothing more
    EXPECT_EQ (recorder.describe (mode), "( v ) ( v )");

    input.click (onScreen (450.0f, 1320.0f)); // back to PUNCH
    EXPECT_EQ (parameter (mode).getValue(), 0.5f);
}

TEST_P (HostedEditorWindow, CrossoverHandleFollowsTheMouse)
{
    setNormalised (lowCrossover, parameter (lowCrossover).getDefaultValue());
    const auto before = parameter (lowCrossover).getValue();

    // The low handle sits at about x = 86 of the 332-unit display at x = 465.
    input.drag (onScreen (465.0f + 86.0f, 430.0f), onScreen (465.0f + 150.0f, 430.0f));

    EXPECT_GT (parameter (lowCrossover).getValue(), before + 0.1f);
    EXPECT_TRUE (recorder.isBalanced (lowCrossover)) << recorder.describe (lowCrossover);
}

TEST_P (HostedEditorWindow, DoubleClickOnAFaderResetsIt)
{
    setNormalised (midGain, 0.9f);

    input.doubleClick (onScreen (450.0f, 1050.0f));

    EXPECT_FLOAT_EQ (parameter (midGain).getValue(), 0.5f);
    EXPECT_TRUE (recorder.isBalanced (midGain)) << recorder.describe (midGain);
}

TEST_P (HostedEditorWindow, TabToAControlAndArrowKeysMoveIt)
{
    setNormalised (up, 0.5f);

    // A click on the panel's title focuses no control; Tab then goes to the
    // first one, the UP bar, and Up raises it by a hundredth of its travel.
    input.click (onScreen (450.0f, 200.0f));
    input.tapKey ("Tab");
    input.tapKey ("Up");
    EXPECT_NEAR (parameter (up).getValue(), 0.51f, 1e-4f);
    EXPECT_EQ (recorder.describe (up), "( v )");

    // Five stops on, the low crossover's handle: End takes it to the top.
    setNormalised (lowCrossover, parameter (lowCrossover).getDefaultValue());
    for (int i = 0; i < 5; ++i)
        input.tapKey ("Tab");
    input.tapKey ("End");
    EXPECT_EQ (parameter (lowCrossover).getValue(), 1.0f);
    EXPECT_EQ (recorder.describe (lowCrossover), "( v )");

    // A click focuses the control it lands on: the AMOUNT knob, then keys.
    setNormalised (amount, 0.5f);
    input.click (onScreen (175.0f, 623.0f));
    recorder.clear();
    input.tapKey ("Page_Down");
    EXPECT_NEAR (parameter (amount).getValue(), 0.4f, 1e-4f);
    EXPECT_EQ (recorder.describe (amount), "( v )");
}

INSTANTIATE_TEST_SUITE_P (TwoWindowSizes, HostedEditorWindow, testing::Values (405, 800),
                          [] (const auto& info) { return juce::String (info.param).toStdString() + "wide"; });
} // namespace

TEST (HostedEditorLifetime, OpensAndClosesAHundredTimesAndSurvivesANewSampleRate)
{
    PluginHost host;
    auto instance = host.load (GRUX_TEST_VST3, {}, 44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    const auto openAndClose = [&instance]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (5);
        editor.reset();
        pumpMessages (5);
    };

    // The first few dozen fill caches (glyphs, images, the window system's)
    // by several megabytes; after them a hundred more must not keep taking
    // memory. One editor holds megabytes of artwork and its typefaces tens of
    // kB, so leaking any of it shows. What the heap holds is measured, not
    // the resident size, which steps up by an editor's artwork whenever the
    // allocator starts keeping freed pages for reuse. Here the heap grows by
    // about 2.5 kB per editor.
    for (int i = 0; i < 40; ++i)
        openAndClose();

    const auto before = allocatedKilobytes();
    for (int i = 0; i < 100; ++i)
        openAndClose();
    EXPECT_LT (allocatedKilobytes() - before, 1024) << "kB of heap taken over a hundred editors";

    // The host re-prepares at another rate while the editor is open; the
    // editor keeps working and the plug-in keeps processing.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (200);
    instance->prepareToPlay (96000.0, 256);
    pumpMessages (200);

    // An impulse comes out after the crossover's 256 samples.
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    for (int start = 0; start < 512; start += 256)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 256);
        instance->processBlock (block, midi);
    }
    EXPECT_GT (buffer.getMagnitude (0, 250, 12), 0.3f);

    FakeInput input;
    ASSERT_TRUE (input.isAvailable());
    auto& mode = *instance->getParameters()[10];
    const auto scale = (float)editor->getWidth() / 900.0f;
    input.click (editor->getScreenPosition() + (juce::Point<float> (686.0f, 1320.0f) * scale).roundToInt());
    EXPECT_EQ (mode.getValue(), 1.0f); // DESTROY
    editor.reset();
}

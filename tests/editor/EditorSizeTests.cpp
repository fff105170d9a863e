// The editor's window rules: a fixed-ratio window between 0.45 and 1.1 times
// the panel's design size, with the panel scaled to fill it exactly.

#include "editor/GruxEditor.h"
#include "editor/Panel.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

namespace
{
const GruxEditor::Panel* findPanel (const juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<const GruxEditor::Panel*> (child))
            return panel;

    return nullptr;
}

void expectPanelFillsWindow (const GruxEditor& editor)
{
    const auto* panel = findPanel (editor);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 900, 1400));

    const auto scale = (float)editor.getWidth() / 900.0f;
    const auto transform = panel->getTransform();
    EXPECT_FLOAT_EQ (transform.mat00, scale);
    EXPECT_FLOAT_EQ (transform.mat11, scale);
    EXPECT_EQ (transform.mat01, 0.0f);
    EXPECT_EQ (transform.mat10, 0.0f);
    EXPECT_EQ (transform.mat02, 0.0f);
    EXPECT_EQ (transform.mat12, 0.0f);

    // The scaled panel covers the window to within a pixel's rounding.
    const auto covered = panel->getBoundsInParent();
    EXPECT_EQ (covered.getWidth(), editor.getWidth());
    EXPECT_NEAR (covered.getHeight(), editor.getHeight(), 1);
}
} // namespace

TEST (EditorSize, OpensAtDefaultSizeWithThePanelAtScale045)
{
    GruxProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* gruxEditor = dynamic_cast<GruxEditor*> (editor.get());
    ASSERT_NE (gruxEditor, nullptr);

    EXPECT_EQ (editor->getWidth(), 405);
    EXPECT_EQ (editor->getHeight(), 630);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_FLOAT_EQ (findPanel (*editor)->getTransform().mat00, 0.45f);
    expectPanelFillsWindow (*gruxEditor);
}

TEST (EditorSize, AnyProposedSizeKeepsLimitsAndRatio)
{
    GruxProcessor processor;
    GruxEditor editor (processor);

    const juce::Rectangle<int> proposals[] = {
        { 0, 0, 1, 1 },      { 0, 0, 100, 5000 }, { 0, 0, 5000, 100 }, { 0, 0, 3000, 3000 },
        { 0, 0, 600, 600 },  { 0, 0, 900, 1400 }, { 0, 0, 990, 1540 }, { 0, 0, 406, 631 },
        { 0, 0, 777, 1000 }, { 0, 0, 405, 630 },
    };

    for (const auto& proposal : proposals)
    {
        SCOPED_TRACE ("proposed " + proposal.toString());
        editor.setBoundsConstrained (proposal);

        EXPECT_GE (editor.getWidth(), 405);
        EXPECT_GE (editor.getHeight(), 630);
        EXPECT_LE (editor.getWidth(), 990);
        EXPECT_LE (editor.getHeight(), 1540);
        EXPECT_NEAR ((double)editor.getWidth() / 900.0, (double)editor.getHeight() / 1400.0, 1.0 / 1400.0);
        expectPanelFillsWindow (editor);
    }
}

TEST (EditorSize, AHostImposedShapeNeverCropsThePanel)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    editor.setVisible (true);

    const struct
    {
        int width, height;
        float scale;
        int left, top;
    } cases[] = {
        { 426, 630, 0.45f, 10, 0 }, // a host window as wide as its toolbar
        { 900, 1000, 1000.0f / 1400.0f, 129, 0 },
        { 500, 1400, 500.0f / 900.0f, 0, 311 },
        { 405, 631, 0.45f, 0, 0 }, // within a pixel of the ratio: the width rules
        { 990, 1540, 1.1f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        editor.setSize (c.width, c.height); // imposed: no constrainer asked

        const auto* panel = findPanel (editor);
        const auto transform = panel->getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, c.scale);
        EXPECT_FLOAT_EQ (transform.mat11, c.scale);
        EXPECT_EQ (transform.mat02, (float)c.left);
        EXPECT_EQ (transform.mat12, (float)c.top);

        // The whole panel is inside the window, to within a pixel's rounding.
        EXPECT_TRUE (editor.getLocalBounds().expanded (1).contains (panel->getBoundsInParent()));

        // And the controls are where they are drawn: the middle of the AMOUNT knob.
        const auto knobCentre = juce::Point<float> (175.0f, 623.0f).transformedBy (transform).roundToInt();
        EXPECT_EQ (editor.getComponentAt (knobCentre)->getName(), "Amount");
    }

    // The margins are painted plain, not left undrawn.
    editor.setSize (426, 630);
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (3, 300), image.getPixelAt (423, 300));
    EXPECT_EQ (image.getPixelAt (3, 300).getAlpha(), 255);
}

TEST (EditorLifetime, OpensAndClosesAHundredTimes)
{
    // Run under AddressSanitizer, its leak checker reports anything a
    // hundred editors leave behind.
    GruxProcessor processor;

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setBoundsConstrained ({ 0, 0, 405 + i * 5, 2000 });
    }

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

// JUCE's LV2 wrapper hands the editor the host window's size through the
// editor's own size rules, so in a window of another shape the editor comes
// out taller than the window and sticks out of it. The panel must still be
// whole inside the window.
TEST (EditorSize, AWrapperThatConstrainsTheEditorPastTheWindowStillShowsTheWholePanel)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    juce::Component window;
    window.addAndMakeVisible (editor);
    window.setVisible (true);

    for (const auto& size : { juce::Point<int> (426, 630), { 600, 700 }, { 990, 1000 } })
    {
        SCOPED_TRACE (size.toString());
        window.setSize (size.x, size.y);
        editor.setBoundsConstrained ({ size.x, size.y }); // what the LV2 wrapper does

        const auto* panel = findPanel (editor);
        const auto inWindow = window.getLocalArea (panel, panel->getLocalBounds());
        EXPECT_TRUE (window.getLocalBounds().expanded (1).contains (inWindow)) << inWindow.toString();
        EXPECT_NEAR (juce::jmax (inWindow.getWidth() - size.x, inWindow.getHeight() - size.y), 0, 1);

        // The controls are where they are drawn.
        const auto knobCentre = window.getLocalPoint (panel, juce::Point<int> (175, 623));
        const auto* atKnob = window.getComponentAt (knobCentre);
        ASSERT_NE (atKnob, nullptr) << knobCentre.toString();
        EXPECT_EQ (atKnob->getName(), "Amount");
    }
}

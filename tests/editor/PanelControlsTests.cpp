// The controls on the scaled panel: at every window size a click lands on
// the control drawn under the pointer.

#include "editor/GruxEditor.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct Target
{
    const char* name;          // the component a click there must reach
    juce::Point<float> centre; // in design units
};

// A point well inside each control (for the mode keys, inside each key).
const Target targets[] = {
    { "Amount", { 175.0f, 600.0f } },
    { "Bitcrush", { 450.0f, 700.0f } },
    { "Output", { 725.0f, 800.0f } },
    { "Upward compression", { 450.0f, 303.0f } },
    { "Downward compression", { 450.0f, 342.0f } },
    { "Low band gain", { 280.0f, 390.0f } }, // the bar...
    { "Mid band gain", { 280.0f, 432.0f } },
    { "High band gain", { 280.0f, 474.0f } },
    { "Crossover frequencies", { 630.0f, 433.0f } },
    { "Low band gain", { 366.0f, 1050.0f } }, // ...and the fader
    { "Mid band gain", { 450.0f, 1050.0f } },
    { "High band gain", { 534.0f, 1050.0f } },
    { "SMOOTH", { 214.0f, 1320.0f } },
    { "PUNCH", { 450.0f, 1320.0f } },
    { "DESTROY", { 686.0f, 1320.0f } },
    { "", { 450.0f, 200.0f } }, // the title: the panel itself
};

TEST (PanelControls, ClicksLandOnTheControlUnderThePointerAtEverySize)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    editor.setVisible (true); // hit-testing only finds visible components

    for (const auto width : { 405, 600, 900, 990 })
    {
        editor.setBoundsConstrained ({ 0, 0, width, width * 14 / 9 });
        ASSERT_EQ (editor.getWidth(), width);
        const auto scale = (float)width / 900.0f;

        for (const auto& target : targets)
        {
            SCOPED_TRACE (juce::String (width) + " wide, " + target.name);
            const auto point = (target.centre * scale).roundToInt();
            auto* hit = editor.getComponentAt (point);
            ASSERT_NE (hit, nullptr);
            EXPECT_EQ (hit->getName(), target.name);

            // The control sees the click in its own design units.
            const auto local = hit->getLocalPoint (&editor, point.toFloat());
            EXPECT_TRUE (hit->getLocalBounds().toFloat().contains (local));
        }
    }
}

TEST (PanelControls, EveryControlIsInItsScreenOrSection)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    auto* panel = editor.getChildComponent (0);
    ASSERT_NE (panel, nullptr);

    const juce::Rectangle<int> upperScreen { 65, 166, 770, 344 }, lowerScreen { 306, 873, 288, 350 };
    juce::StringArray names;

    for (auto* child : panel->getChildren())
    {
        SCOPED_TRACE (child->getName());
        names.add (child->getName());
        const auto bounds = child->getBounds();

        if (bounds.getY() < 530)
        {
            EXPECT_TRUE (upperScreen.contains (bounds));
        }
        else if (bounds.getY() > 860 && bounds.getBottom() < 1240)
        {
            EXPECT_TRUE (lowerScreen.contains (bounds));
        }
    }

    // Painted in this order: later ones lie on top.
    EXPECT_EQ (names.joinIntoString (", "),
               "Amount, Bitcrush, Output, Upward compression, Downward compression, Low band gain, "
               "Mid band gain, High band gain, Crossover frequencies, Low band gain, Mid band gain, "
               "High band gain, Compression character");
}
} // namespace

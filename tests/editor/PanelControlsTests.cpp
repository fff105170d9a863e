// The controls on the scaled panel: at every window size a click lands on
// the control drawn under the pointer.

#include "editor/EditsParameter.h"
#include "editor/GruxEditor.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
struct Target
{
    const char* name;          // the component a click there must reach
    juce::Point<float> centre; // in design units
    const char* parameterId;   // what a host asking about the point learns; nothing off the controls
};

// A point well inside each control (for the mode keys, inside each key).
const Target targets[] = {
    { "Amount", { 175.0f, 600.0f }, "amount" },
    { "Bitcrush", { 450.0f, 700.0f }, "bitcrush" },
    { "Output", { 725.0f, 800.0f }, "output" },
    { "Upward compression", { 450.0f, 303.0f }, "up" },
    { "Downward compression", { 450.0f, 342.0f }, "down" },
    { "Low band gain", { 280.0f, 390.0f }, "lowGain" }, // the bar...
    { "Mid band gain", { 280.0f, 432.0f }, "midGain" },
    { "High band gain", { 280.0f, 474.0f }, "highGain" },
    // On the crossover display, the nearer of its two handles (at x = 551
    // and 741 on the panel): the low one up to half-way between them.
    { "Low crossover", { 470.0f, 433.0f }, "lowCrossover" },
    { "Low crossover", { 630.0f, 480.0f }, "lowCrossover" },
    { "High crossover", { 660.0f, 380.0f }, "highCrossover" },
    { "High crossover", { 792.0f, 433.0f }, "highCrossover" },
    { "Low band gain", { 366.0f, 1050.0f }, "lowGain" }, // ...and the fader
    { "Mid band gain", { 450.0f, 1050.0f }, "midGain" },
    { "High band gain", { 534.0f, 1050.0f }, "highGain" },
    { "SMOOTH", { 214.0f, 1320.0f }, "mode" },
    { "PUNCH", { 450.0f, 1320.0f }, "mode" },
    { "DESTROY", { 686.0f, 1320.0f }, "mode" },
    { "Compression character", { 332.0f, 1320.0f }, "mode" }, // between two keys
    { "", { 450.0f, 200.0f }, nullptr },                      // the title: the panel itself
    { "", { 150.0f, 1050.0f }, nullptr },                     // a grille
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

// What a host's "parameter under the mouse" finds: JUCE's VST3 wrapper asks
// the editor about the component at the point.
TEST (PanelControls, HostsFindTheParameterUnderTheMouseAtTwoSizes)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    editor.setVisible (true);

    for (const auto width : { 405, 990 })
    {
        editor.setBoundsConstrained ({ 0, 0, width, width * 14 / 9 });
        ASSERT_EQ (editor.getWidth(), width);

        for (const auto& target : targets)
        {
            SCOPED_TRACE (juce::String (width) + " wide, " + target.centre.toString());
            auto* hit = editor.getComponentAt ((target.centre * (float)width / 900.0f).roundToInt());
            ASSERT_NE (hit, nullptr);

            const auto expected =
                target.parameterId == nullptr
                    ? -1
                    : processor.parameters.getParameter (target.parameterId)->getParameterIndex();
            EXPECT_EQ (editor.getControlParameterIndex (*hit), expected);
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

// A parameter added to the table needs a control on the panel as well.
TEST (PanelControls, EveryParameterHasAControl)
{
    GruxProcessor processor;
    GruxEditor editor (processor);
    std::set<int> edited;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (const auto* control = dynamic_cast<const EditsParameter*> (&component))
            edited.insert (control->getEditedParameter().getParameterIndex());

        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (editor);

    for (const auto* parameter : processor.getParameters())
        EXPECT_EQ (edited.count (parameter->getParameterIndex()), 1u) << parameter->getName (100);
}
} // namespace

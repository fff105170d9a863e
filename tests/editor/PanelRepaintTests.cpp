// The open editor in a real window repaints what changed and nothing else:
// nothing while idle, the mode name within a timer period of a mode change,
// the crossover display after the host re-prepares at a new rate, a single
// knob under automation.

#include "editor/Crossover.h"
#include "editor/GruxEditor.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

namespace
{
// Areas of the panel, in design units.
const std::map<juce::String, juce::Rectangle<int>> areas {
    { "mode name", { 644, 202, 145, 29 } },    { "mode keys", { 105, 1281, 690, 78 } },
    { "crossover", { 465, 371, 332, 125 } },   { "amount knob", { 65, 535, 220, 290 } },
    { "output knob", { 615, 535, 220, 290 } }, { "faders", { 324, 873, 252, 350 } },
    { "title", { 101, 174, 470, 78 } },
};

/** A transparent layer over the whole panel: it is painted whenever any part
    of the panel is, and records which areas each paint covered. */
class PaintSpy : public juce::Component
{
public:
    PaintSpy()
    {
        setInterceptsMouseClicks (false, false);
        setBounds (0, 0, 900, 1400);
    }

    void paint (juce::Graphics& g) override
    {
        ++paints;
        for (const auto& [name, area] : areas)
            if (g.clipRegionIntersects (area.reduced (2)))
                repainted.insert (name);
    }

    void reset()
    {
        paints = 0;
        repainted.clear();
    }

    int paints = 0;
    std::set<juce::String> repainted;
};

class PanelRepaint : public testing::Test
{
protected:
    void SetUp() override
    {
        panel = editor.getChildComponent (0);
        panel->addAndMakeVisible (spy);
        editor.addToDesktop (0);
        editor.setTopLeftPosition (10, 10);
        editor.setVisible (true);
        settle (400);
    }

    void TearDown() override { panel->removeChildComponent (&spy); }

    static void settle (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Sets a parameter from a thread of its own, as host automation does. */
    void automate (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        std::thread host ([=] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (value)); });
        host.join();
    }

    GruxProcessor processor;
    GruxEditor editor { processor };
    juce::Component* panel = nullptr;
    PaintSpy spy;
};

TEST_F (PanelRepaint, NothingRepaintsWhileIdle)
{
    spy.reset();
    settle (700); // ten timer periods
    EXPECT_EQ (spy.paints, 0);
}

TEST_F (PanelRepaint, ModeChangeRepaintsTheNameAndTheKeysOnly)
{
    spy.reset();
    automate ("mode", 2.0f);
    settle (150); // a timer period is 66 ms

    EXPECT_EQ (spy.repainted, (std::set<juce::String> { "mode name", "mode keys" }));
}

TEST_F (PanelRepaint, NewSampleRateRedrawsTheCrossoverDisplayOnly)
{
    controls::Crossover* crossover = nullptr;
    for (auto* child : panel->getChildren())
        if (auto* display = dynamic_cast<controls::Crossover*> (child))
            crossover = display;
    ASSERT_NE (crossover, nullptr);
    EXPECT_EQ (crossover->getSampleRate(), 44100.0);

    spy.reset();
    processor.prepareToPlay (96000.0, 512);
    settle (150);

    EXPECT_EQ (spy.repainted, (std::set<juce::String> { "crossover" }));
    EXPECT_EQ (crossover->getSampleRate(), 96000.0);
    processor.releaseResources();
}

TEST_F (PanelRepaint, AutomationRepaintsOnlyTheControlItMoves)
{
    spy.reset();
    automate ("amount", 12.0f);
    settle (150);
    EXPECT_EQ (spy.repainted, (std::set<juce::String> { "amount knob" }));

    spy.reset();
    automate ("lowCrossover", 300.0f);
    settle (150);
    EXPECT_EQ (spy.repainted, (std::set<juce::String> { "crossover" }));
}
} // namespace

// The open editor in a real window repaints what changed and nothing else:
// nothing while idle, the mode name within two timer periods of a mode
// change, the crossover display after the host re-prepares at a new rate, a
// single knob under automation.

#include "MessageLoop.h"
#include "editor/Crossover.h"
#include "editor/GruxEditor.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <functional>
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
        waitUntilQuiet();
    }

    /** Waits for the window's first paint and then for a stretch without
        any, however long a loaded machine takes to map and expose it. */
    void waitUntilQuiet()
    {
        for (int i = 0; i < 100 && spy.paints == 0; ++i)
            settle (20);

        for (int i = 0; i < 20; ++i)
        {
            spy.reset();
            settle (250);
            if (spy.paints == 0)
                return;
        }
    }

    void TearDown() override { panel->removeChildComponent (&spy); }

    static void settle (int milliseconds) { runMessageLoopFor (milliseconds); }

    static constexpr int attempts = 4;

    /** Makes a change (a different one at each attempt) and returns the
        fewest areas that one of the attempts repainted within 150 ms, a bit
        more than two timer periods. On a loaded machine the window system
        may expose the whole window once at any moment; that says nothing
        about what the editor itself repaints, so one clean attempt decides.
        An area the editor forgets to repaint is missing from every attempt. */
    std::set<juce::String> areasRepaintedBy (const std::function<void (int attempt)>& change)
    {
        std::set<juce::String> fewest;

        for (int attempt = 0; attempt < attempts; ++attempt)
        {
            spy.reset();
            change (attempt);
            settle (150);

            if (attempt == 0 || spy.repainted.size() < fewest.size())
                fewest = spy.repainted;
        }

        return fewest;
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
    EXPECT_EQ (areasRepaintedBy ([] (int) { settle (550); }), std::set<juce::String>());
}

TEST_F (PanelRepaint, ModeChangeRepaintsTheNameAndTheKeysOnly)
{
    const auto repainted =
        areasRepaintedBy ([this] (int attempt) { automate ("mode", attempt % 2 == 0 ? 2.0f : 0.0f); });
    EXPECT_EQ (repainted, (std::set<juce::String> { "mode name", "mode keys" }));
}

TEST_F (PanelRepaint, NewSampleRateRedrawsTheCrossoverDisplayOnly)
{
    controls::Crossover* crossover = nullptr;
    for (auto* child : panel->getChildren())
        if (auto* display = dynamic_cast<controls::Crossover*> (child))
            crossover = display;
    ASSERT_NE (crossover, nullptr);
    EXPECT_EQ (crossover->getSampleRate(), 44100.0);

    const auto repainted = areasRepaintedBy ([this] (int attempt)
                                             { processor.prepareToPlay (96000.0 + 1000.0 * attempt, 512); });
    EXPECT_EQ (repainted, (std::set<juce::String> { "crossover" }));
    EXPECT_EQ (crossover->getSampleRate(), 96000.0 + 1000.0 * (attempts - 1));
    processor.releaseResources();
}

TEST_F (PanelRepaint, AutomationRepaintsOnlyTheControlItMoves)
{
    EXPECT_EQ (areasRepaintedBy ([this] (int attempt) { automate ("amount", 12.0f + (float)attempt); }),
               (std::set<juce::String> { "amount knob" }));
    EXPECT_EQ (areasRepaintedBy ([this] (int attempt)
                                 { automate ("lowCrossover", 300.0f + 10.0f * (float)attempt); }),
               (std::set<juce::String> { "crossover" }));
}
} // namespace

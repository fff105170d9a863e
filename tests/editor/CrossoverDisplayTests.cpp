// The crossover display: the handles a producer drags, the gestures the host
// receives for them, and curves that are the engine's own filters at the
// processor's current sample rate.

#include "ImageProbe.h"
#include "ParameterRecorder.h"
#include "SyntheticMouse.h"

#include "editor/Crossover.h"
#include "processor/GruxProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using controls::Crossover;

class CrossoverDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        display.setBounds (0, 0, 332, 125); // its size on the panel
        display.setVisible (true);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    float value (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }
    int indexOf (const char* id) { return parameter (id).getParameterIndex(); }

    /** What the host saw of each crossover parameter; "" when nothing. */
    std::pair<juce::String, juce::String> seenByHost()
    {
        return { describeOnly (indexOf ("lowCrossover")), describeOnly (indexOf ("highCrossover")) };
    }

    juce::String describeOnly (int index)
    {
        juce::StringArray words;
        for (const auto& event : recorder.getEvents())
            if (event.parameterIndex == index)
                words.add (event.kind == ParameterRecorder::Kind::begin ? "("
                           : event.kind == ParameterRecorder::Kind::end ? ")"
                                                                        : "v");
        return words.joinIntoString (" ");
    }

    /** Moves the low handle in steps of 0.1 Hz from 120 Hz until some x lies
        exactly as far from both handles, and returns that x. */
    std::optional<float> findTie()
    {
        auto& low = parameter ("lowCrossover");

        for (auto frequency = 120.0f; frequency < 130.0f; frequency += 0.1f)
        {
            low.setValueNotifyingHost (low.convertTo0to1 (frequency));
            const auto lowX = display.frequencyToX (display.getLowFrequency());
            const auto highX = display.frequencyToX (display.getHighFrequency());
            auto x = (lowX + highX) * 0.5f;
            for (int i = 0; i < 32; ++i)
                x = std::nextafter (x, 1000.0f);

            for (int i = 0; i < 64; ++i, x = std::nextafter (x, 0.0f))
                if (std::abs (x - lowX) == std::abs (x - highX))
                    return x;
        }

        return std::nullopt;
    }

    GruxProcessor processor;
    Typefaces typefaces;
    Crossover display { processor, typefaces };
    ParameterRecorder recorder { processor };
    SyntheticMouse mouse { display };
};

TEST (CrossoverFrequencyText, WholeHertzBelowOneKilohertzThenKilohertz)
{
    const std::pair<float, const char*> cases[] = {
        { 40.0f, "40 Hz" },      { 120.0f, "120 Hz" },    { 999.4f, "999 Hz" },    { 999.6f, "1000 Hz" },
        { 1000.0f, "1.00 kHz" }, { 1500.0f, "1.50 kHz" }, { 6200.0f, "6.20 kHz" }, { 12000.0f, "12.00 kHz" },
    };

    for (const auto& [frequency, text] : cases)
        EXPECT_EQ (controls::formatFrequency (frequency), text) << frequency;
}

TEST_F (CrossoverDisplay, AxisRunsLogarithmicallyFrom20HzTo20kHz)
{
    EXPECT_NEAR (display.frequencyToX (120.0f), 86.1f, 0.05f);
    EXPECT_NEAR (display.frequencyToX (6200.0f), 275.7f, 0.05f);
    EXPECT_NEAR (display.frequencyToX (40.0f), 33.3f, 0.05f);
    EXPECT_NEAR (display.frequencyToX (12000.0f), 307.4f, 0.05f);
    EXPECT_FLOAT_EQ (display.xToFrequency (-50.0f), 20.0f);
    EXPECT_NEAR (display.xToFrequency (500.0f), 20000.0f, 0.01f);
}

TEST_F (CrossoverDisplay, APressGrabsTheNearerHandleAndATieGoesHigh)
{
    // A point exactly as far from both handles as the display measures it;
    // in floats such a point exists only for some handle positions.
    const auto tie = findTie();
    ASSERT_TRUE (tie.has_value());
    const auto lowDefault = parameter ("lowCrossover").getValue();
    const auto highDefault = parameter ("highCrossover").getValue();

    const struct
    {
        float x;
        bool expectHigh;
    } cases[] = { { 0.0f, false }, { 100.0f, false }, { *tie - 0.01f, false },
                  { *tie, true },  { 200.0f, true },  { 332.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        parameter ("lowCrossover").setValueNotifyingHost (lowDefault);
        parameter ("highCrossover").setValueNotifyingHost (highDefault);
        recorder.clear();

        mouse.click ({ c.x, 60.0f });

        const auto [low, high] = seenByHost();
        EXPECT_EQ (c.expectHigh ? high : low, "( v )");
        EXPECT_EQ (c.expectHigh ? low : high, "");
    }
}

TEST_F (CrossoverDisplay, HandlesStayWithinTheirRanges)
{
    const struct
    {
        float pressX, dragX;
        const char* id;
        float expected;
    } cases[] = {
        { 86.0f, 0.0f, "lowCrossover", 40.0f },     // left of the 40 Hz mark
        { 86.0f, 250.0f, "lowCrossover", 1000.0f }, // right of 1000 Hz, low still active
        { 276.0f, 332.0f, "highCrossover", 12000.0f },
        { 276.0f, 100.0f, "highCrossover", 1500.0f }, // the low handle is never passed
        { 86.0f, -500.0f, "lowCrossover", 40.0f },
        { 276.0f, 5000.0f, "highCrossover", 12000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " dragged to " + juce::String (c.dragX));
        mouse.dragFromTo ({ c.pressX, 50.0f }, { c.dragX, 50.0f });
        EXPECT_FLOAT_EQ (value (c.id), c.expected);
        EXPECT_TRUE (recorder.isBalanced (indexOf (c.id)));
        recorder.clear();
    }
}

TEST_F (CrossoverDisplay, ShiftMovesTheHandleATenthOfTheMouse)
{
    const auto lowX = display.frequencyToX (120.0f);

    // The press does not jump the handle to the mouse.
    mouse.press ({ lowX + 3.0f, 50.0f }, SyntheticMouse::shift);
    EXPECT_NEAR (value ("lowCrossover"), 120.0f, 0.05f);

    // 100 pixels of mouse are 10 on the axis.
    mouse.drag ({ lowX + 103.0f, 50.0f }, SyntheticMouse::shift);
    EXPECT_NEAR (value ("lowCrossover"), display.xToFrequency (lowX + 10.0f), 0.05f);
    mouse.release ({ lowX + 103.0f, 50.0f }, SyntheticMouse::shift);

    EXPECT_TRUE (recorder.isBalanced (indexOf ("lowCrossover")));
}

TEST_F (CrossoverDisplay, DoubleClickResetsTheNearerHandle)
{
    parameter ("highCrossover").setValueNotifyingHost (parameter ("highCrossover").convertTo0to1 (9000.0f));
    recorder.clear();

    // The first press of the pair moves the handle to the mouse; the reset follows.
    mouse.doubleClick ({ display.frequencyToX (3000.0f), 40.0f });

    EXPECT_FLOAT_EQ (value ("highCrossover"), 6200.0f);
    EXPECT_EQ (seenByHost(), std::make_pair (juce::String(), juce::String ("( v ) ( v )")));

    mouse.doubleClick ({ 20.0f, 40.0f });
    EXPECT_FLOAT_EQ (value ("lowCrossover"), 120.0f);
}

TEST_F (CrossoverDisplay, ContextClicksMoveNothing)
{
    mouse.press ({ 20.0f, 40.0f }, SyntheticMouse::rightButton);
    mouse.drag ({ 200.0f, 40.0f }, SyntheticMouse::rightButton);
    mouse.release ({ 200.0f, 40.0f }, SyntheticMouse::rightButton);

    EXPECT_TRUE (recorder.getEvents().empty());
}

TEST_F (CrossoverDisplay, FollowsTheParametersAndTheProcessorsRate)
{
    parameter ("lowCrossover").setValueNotifyingHost (parameter ("lowCrossover").convertTo0to1 (300.0f));
    EXPECT_FLOAT_EQ (display.getLowFrequency(), 300.0f);

    const auto at44k = display.createComponentSnapshot (display.getLocalBounds());
    EXPECT_EQ (display.getSampleRate(), 44100.0);

    // A new rate shows at the next paint: the same frequencies, slightly
    // different filter shapes.
    processor.prepareToPlay (8000.0, 512);
    const auto at8k = display.createComponentSnapshot (display.getLocalBounds());
    EXPECT_EQ (display.getSampleRate(), 8000.0);
    EXPECT_FLOAT_EQ (display.getLowFrequency(), 300.0f);
    EXPECT_GT (countChangedPixels (at44k, at8k), 50);

    // A rate no engine runs at draws what the engine would use instead, and
    // nothing that is not a number.
    processor.prepareToPlay (std::nan (""), 512);
    const auto atNaN = display.createComponentSnapshot (display.getLocalBounds());
    EXPECT_EQ (countChangedPixels (at44k, atNaN), 0);
    processor.releaseResources();
}

TEST_F (CrossoverDisplay, CurvesShowEachBandWhereItPasses)
{
    // Ink near the top of the plot (a response of 1 is drawn at y = 14):
    // the low band at the left edge, the mid band between the handles, the
    // high band at the right edge.
    const auto image = display.createComponentSnapshot (display.getLocalBounds());

    for (const auto x : { 4, 180, 325 })
    {
        SCOPED_TRACE (x);
        auto strongest = 0;
        for (int y = 12; y <= 16; ++y)
            strongest = std::max (strongest, (int)image.getPixelAt (x, y).getAlpha());
        EXPECT_GT (strongest, 100);
    }
}
} // namespace

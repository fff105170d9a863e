/*
 * Pins the parameter list that a new processor shows its host: order, IDs, names, ranges, defaults
 * and the curve of the skewed ranges. A table of literal values is held against the live
 * parameters by index, so the expectations stay independent of the processor's own definitions.
 * The choice parameter comes last and is checked by hand, and a second test converts slider
 * positions back to plain values.
 */
#include "processor/GruxProcessor.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

namespace
{
struct FloatParameterRow
{
    const char* id;
    const char* name;
    float minimum, maximum, step, skew, defaultValue;
    const char* label;
    // The default's place on the 0 to 1 scale: its share of the range raised to the skew. For the
    // low crossover that is (120 - 40) / 960 = 0.0833, and 0.0833 ^ 0.4 = 0.3701.
    float normalisedDefault;
};

// The float parameters as hosts must see them, in order. The normalised
// defaults of the crossovers follow from their skews.
const FloatParameterRow floatRows[] = {
    { "amount", "Amount", 0, 100, 0.01f, 1, 70, "%", 0.7f },
    { "bitcrush", "Bitcrush", 0, 100, 0.01f, 1, 0, "%", 0.0f },
    { "output", "Output", -24, 24, 0.01f, 1, 0, "dB", 0.5f },
    { "up", "Upward compression", 0, 200, 0.01f, 1, 100, "%", 0.5f },
    { "down", "Downward compression", 0, 200, 0.01f, 1, 100, "%", 0.5f },
    { "lowGain", "Low band gain", -12, 12, 0.01f, 1, 0, "dB", 0.5f },
    { "midGain", "Mid band gain", -12, 12, 0.01f, 1, 0, "dB", 0.5f },
    { "highGain", "High band gain", -12, 12, 0.01f, 1, 0, "dB", 0.5f },
    { "lowCrossover", "Low crossover", 40, 1000, 0.1f, 0.4f, 120, "Hz", 0.37011f },
    { "highCrossover", "High crossover", 1500, 12000, 0.1f, 0.6f, 6200, "Hz", 0.61737f },
};
} // namespace

TEST (Parameters, AreTheElevenOfTheTableInOrder)
{
    GruxProcessor processor;
    const auto& parameters = processor.getParameters();
    // Fatal on a mismatch, because the lookups below rely on indices 0 to 10.
    ASSERT_EQ (parameters.size(), 11);

    for (size_t i = 0; i < std::size (floatRows); ++i)
    {
        const auto& row = floatRows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameters[(int)i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->range.start, row.minimum);
        EXPECT_EQ (p->range.end, row.maximum);
        EXPECT_EQ (p->range.interval, row.step);
        EXPECT_EQ (p->range.skew, row.skew);
        EXPECT_FALSE (p->range.symmetricSkew);
        EXPECT_EQ (p->get(), row.defaultValue);
        // The cast goes through the base class, where this getter is public.
        EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (p)->getDefaultValue(),
                     row.normalisedDefault, 1.0e-5f);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (parameters[10]);
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->paramID, "mode");
    EXPECT_EQ (mode->getName (100), "Mode");
    EXPECT_EQ (mode->choices, juce::StringArray ({ "SMOOTH", "PUNCH", "DESTROY" }));
    EXPECT_EQ (mode->getIndex(), 1);
    // Index 1 of three choices lies halfway, 1 / 2, while the raw value below is the index itself.
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (mode)->getDefaultValue(), 0.5f);
    EXPECT_EQ (mode->getLabel(), "");
    EXPECT_EQ (*processor.parameters.getRawParameterValue ("mode"), 1.0f);
}

TEST (Parameters, SkewedCrossoversGiveLowFrequenciesMoreTravel)
{
    GruxProcessor processor;
    auto* low = processor.parameters.getParameter ("lowCrossover");
    auto* high = processor.parameters.getParameter ("highCrossover");

    // Half travel gives 0.5 ^ (1 / 0.4) = 0.1768 of the 960 Hz span, so 40 + 169.7 Hz; an unskewed
    // range would give 520 Hz.
    EXPECT_NEAR (low->convertFrom0to1 (0.5f), 209.7f, 0.1f);
    EXPECT_NEAR (high->convertFrom0to1 (0.5f), 4807.0f, 1.0f);

    // The ends of the ranges, and no further.
    EXPECT_EQ (processor.parameters.getParameter ("up")->convertFrom0to1 (1.0f), 200.0f);
    EXPECT_EQ (processor.parameters.getParameter ("amount")->convertFrom0to1 (1.0f), 100.0f);
    EXPECT_EQ (processor.parameters.getParameter ("bitcrush")->convertFrom0to1 (1.0f), 100.0f);
}

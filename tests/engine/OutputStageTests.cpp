// The end of the signal path: band gains through the blend, the bitcrusher's
// word length and hold, and the output gain.

#include "EngineRuns.h"
#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int delay = MultibandEngine::latencySamples;

/** The delayed dry signal with only the crusher and the output gain acting on it. */
EngineSettings crusherSettings (float bitcrush, float outputDb = 0.0f)
{
    auto s = dryOnlySettings();
    s.bitcrush = bitcrush;
    s.output = outputDb;
    return s;
}

/** What a constant input becomes once it fills all 513 taps. */
float settledOutput (float input, const EngineSettings& settings)
{
    return processedFresh (makeConstant (1, 1200, input), settings).getSample (0, 1199);
}

/** Lengths of the runs of equal consecutive output samples. */
std::vector<int> runLengths (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    std::vector<int> runs { 1 };

    for (int i = from + 1; i < to; ++i)
    {
        if (buffer.getSample (0, i) == buffer.getSample (0, i - 1))
            ++runs.back();
        else
            runs.push_back (1);
    }

    return runs;
}
} // namespace

TEST (Bitcrusher, QuantisesToTheWordLengthOfItsSetting)
{
    struct Case
    {
        float bitcrush, input, expected;
    };

    const Case cases[] = {
        { 50.0f, 0.3f, 0.25f },           // 4 bits: 2.4 steps round to 2, over 8
        { 50.0f, 0.0625f, 0.125f },       // halves go away from zero
        { 50.0f, -0.0625f, -0.125f },     //
        { 100.0f, 0.3f, 0.25f },          // the word length stays at 4 bits beyond 50 %
        { 25.0f, 0.3f, 154.0f / 512.0f }, // 10 bits
        { 0.0f, 0.3f, 0.3f },             // off: no effect at all
        { 50.0f, 3.3f, 3.25f },           // no clipping: the range is not limited
    };

    for (const auto& c : cases)
        EXPECT_EQ (settledOutput (c.input, crusherSettings (c.bitcrush)), c.expected)
            << c.bitcrush << " % on " << c.input;

    // 1 %: 15.76 bits, mixed in at 20 %.
    const auto levels = std::exp2 (16.0f - 12.0f * 0.02f - 1.0f);
    const auto held = std::round (0.3f * levels) / levels;
    EXPECT_FLOAT_EQ (settledOutput (0.3f, crusherSettings (1.0f)), 0.3f + (held - 0.3f) * 0.2f);
}

TEST (Bitcrusher, HoldsSamplesLongerAboveHalfWay)
{
    // An input that never repeats itself, on 4-bit steps, shows each hold as a
    // run of equal output samples.
    juce::AudioBuffer<float> ramp (1, delay + 400);

    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, (float)i * 0.125f);

    const auto full = runLengths (processedFresh (ramp, crusherSettings (100.0f)), delay, delay + 320);
    EXPECT_EQ (full, std::vector<int> (20, 16));

    // 75 %: a hold of 8.5 samples on average, realised as 9 and 8 in turn.
    // The first and last runs are cut by the window and left out.
    const auto threeQuarters =
        runLengths (processedFresh (ramp, crusherSettings (75.0f)), delay, delay + 340);
    ASSERT_GE (threeQuarters.size(), 38u);

    for (size_t i = 1; i + 2 < threeQuarters.size(); ++i)
    {
        EXPECT_TRUE (threeQuarters[i] == 8 || threeQuarters[i] == 9) << "run " << i;
        EXPECT_EQ (threeQuarters[i] + threeQuarters[i + 1], 17) << "runs " << i << " and " << i + 1;
    }

    // Up to 50 % every sample is taken.
    const auto half = runLengths (processedFresh (ramp, crusherSettings (50.0f)), delay, delay + 100);
    EXPECT_EQ (half, std::vector<int> (100, 1));
}

TEST (OutputStage, NoAmountMeansTheDelayedDryTimesTheOutputGain)
{
    juce::Random random (81);

    for (int trial = 0; trial < 8; ++trial)
    {
        auto s = defaultSettings();
        s.amount = 0.0f;
        s.output = random.nextFloat() * 48.0f - 24.0f;
        s.lowGain = random.nextFloat() * 24.0f - 12.0f;
        s.highGain = random.nextFloat() * 24.0f - 12.0f;
        s.up = random.nextFloat() * 200.0f;
        s.down = random.nextFloat() * 200.0f;
        s.mode = (float)random.nextInt (3);
        s.lowCrossover = 40.0f + random.nextFloat() * 960.0f;

        const auto input = makeNoise (2, 3000, 82 + trial);
        auto scaled = input;
        scaled.applyGain (juce::Decibels::decibelsToGain (s.output));
        EXPECT_LT (maxErrorAgainstDelayed (processedFresh (input, s), scaled, delay), 1.0e-6f)
            << "trial " << trial;
    }
}

TEST (OutputStage, BandGainsActThroughTheBlend)
{
    auto s = defaultSettings();
    s.amount = 100.0f;
    s.up = s.down = 0.0f;
    s.lowGain = 12.0f;

    // A constant sits in the low band: raised by 10^0.6.
    EXPECT_NEAR (settledOutput (0.1f, s) / 0.1f, 3.981072f, 1.0e-4f);

    // A tone in the high band stays as it was, but for the little that the
    // low-pass still lets through there (its stop band lies some 55 dB down).
    juce::AudioBuffer<float> tone (1, 4000);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (
            0, i, 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * 15000.0f * (float)i / 44100.0f));

    EXPECT_LT (maxErrorAgainstDelayed (processedFresh (tone, s), tone, delay), 0.1f * 0.01f);

    // At half the amount the low band gets half of the change.
    s.amount = 50.0f;
    EXPECT_NEAR (settledOutput (0.1f, s) / 0.1f, 1.0f + 0.5f * (3.981072f - 1.0f), 1.0e-4f);
}

TEST (OutputStage, TheOutputGainDoesNotClip)
{
    EXPECT_NEAR (settledOutput (0.5f, crusherSettings (0.0f, 24.0f)), 0.5f * 15.848932f, 1.0e-4f);
    EXPECT_NEAR (settledOutput (-0.9f, crusherSettings (0.0f, -24.0f)), -0.9f * 0.0630957f, 1.0e-6f);
}

// Every setting reaches the signal through a 30 ms linear ramp. The output
// gain is the easiest ramp to watch: with the blend at 0 % the engine outputs
// its delayed input times the output gain, so a constant input of 1 shows the
// ramp's value sample by sample once the 256-sample delay is filled.

#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int delay = MultibandEngine::latencySamples;

/** An engine whose output shows the output-gain ramp directly. */
struct GainWatch
{
    explicit GainWatch (double rate, float outputDb = 0.0f)
    {
        settings = dryOnlySettings();
        settings.output = outputDb;
        engine.prepare (rate, settings);
        run (delay); // fill the delay line with ones
    }

    /** Processes `samples` samples of 1.0 and returns the outputs. */
    std::vector<float> run (int samples)
    {
        auto buffer = makeConstant (2, samples, 1.0f);
        engine.updateSettings (settings);
        engine.process (buffer);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + samples };
    }

    MultibandEngine engine;
    EngineSettings settings;
};

float gainOf (float dB)
{
    return juce::Decibels::decibelsToGain (dB);
}
} // namespace

TEST (EngineRamps, ReachTheTargetLinearlyAfterThirtyMilliseconds)
{
    struct Case
    {
        double rate;
        int expectedLength;
    };

    for (const auto& c :
         { Case { 44100.0, 1323 }, Case { 48000.0, 1440 }, Case { 96000.0, 2880 }, Case { 8000.0, 240 } })
    {
        SCOPED_TRACE (c.rate);
        GainWatch watch (c.rate);
        watch.settings.output = 6.0f;
        const auto out = watch.run (c.expectedLength + 10);
        const auto target = gainOf (6.0f);

        for (int k = 0; k < c.expectedLength - 1; ++k)
            ASSERT_NEAR (out[(size_t)k], 1.0f + (target - 1.0f) * float (k + 1) / float (c.expectedLength),
                         1.0e-4f)
                << "sample " << k;

        // The last step lands exactly on the target, and it stays there.
        for (int k = c.expectedLength - 1; k < c.expectedLength + 10; ++k)
            ASSERT_EQ (out[(size_t)k], target) << "sample " << k;
    }
}

TEST (EngineRamps, ASecondChangeRestartsFromTheValueReached)
{
    constexpr int length = 1323;
    GainWatch watch (44100.0);
    watch.settings.output = 12.0f;
    const auto first = watch.run (500);
    const auto reached = first.back();

    watch.settings.output = -6.0f;
    const auto second = watch.run (length + 5);
    const auto target = gainOf (-6.0f);

    EXPECT_NEAR (second[0], reached + (target - reached) / float (length), 1.0e-5f);
    EXPECT_NEAR (second[660], reached + (target - reached) * 661.0f / float (length), 1.0e-4f);
    EXPECT_NE (second[length - 2], target);
    EXPECT_EQ (second[length - 1], target);
}

TEST (EngineRamps, AnUnchangedTargetNeitherRestartsNorShortensTheRamp)
{
    GainWatch once (44100.0), everyBlock (44100.0);
    once.settings.output = everyBlock.settings.output = 6.0f;

    std::vector<float> a, b;

    for (int block = 0; block < 30; ++block)
    {
        const auto x = once.run (64);
        a.insert (a.end(), x.begin(), x.end());

        // The same target again, and one that differs by less than a float epsilon.
        everyBlock.settings.output = (block % 2 == 0) ? 6.0f : std::nextafter (6.0f, 7.0f);
        const auto y = everyBlock.run (64);
        b.insert (b.end(), y.begin(), y.end());
    }

    // `once` was also given its settings at every block; both must agree exactly.
    EXPECT_EQ (a, b);
    EXPECT_EQ (a[1322], gainOf (6.0f));
    EXPECT_LT (a[1321], gainOf (6.0f));
}

TEST (EngineRamps, PrepareSnapsEveryRampWithoutAFadeIn)
{
    GainWatch watch (48000.0, -12.0f);
    const auto out = watch.run (100);

    for (auto v : out)
        ASSERT_EQ (v, gainOf (-12.0f));
}

TEST (SettingRamp, TreatsTargetsWithinRoundingAsTheSame)
{
    struct Case
    {
        float a, b;
        bool same;
    };

    const Case cases[] = {
        { 1.0f, 1.0f, true },
        { 1.0f, std::nextafter (1.0f, 2.0f), true },
        { 1.0f, 1.0f + 4.0f * std::numeric_limits<float>::epsilon(), false },
        { 0.0f, std::numeric_limits<float>::denorm_min(), true },
        { 0.0f, std::numeric_limits<float>::min() * 2.0f, false },
        { 1000.0f, std::nextafter (1000.0f, 2000.0f), true },
        { 1000.0f, 1000.0002f, false },
        { 0.5f, 0.6f, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SettingRamp::isSameTarget (c.a, c.b), c.same) << c.a << " vs " << c.b;
}

// What the engine does with buffers and samples a host may hand it: no
// preparation, no samples, one channel, more than two channels, non-finite
// and absurdly large samples.

#include "EngineRuns.h"
#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Runs whole engines on noise and judges many of them by comparing two runs sample for sample:
// three channels against two, one block size against another, damaged input against zeroed input,
// a reused engine against a fresh one. Other runs are checked for finite output, in places also
// for being audible or really altered. The order of calls matters: prepare adopts its settings at
// once, while a later change moves through ramps and crossover glides, so tests that need movement
// change the settings after preparing.
constexpr int delay = MultibandEngine::latencySamples;

/** The settings with every stage busy: crusher, band gains, heavy mode. */
EngineSettings busySettings()
{
    auto s = defaultSettings();
    s.amount = 100.0f;
    s.bitcrush = 30.0f;
    s.lowGain = 6.0f;
    s.highGain = -4.0f;
    // Mode 2 has the steepest ratios of the three characters, 16 down and 8 up, with a hard knee
    // and up to 30 dB of boost.
    s.mode = 2.0f;
    return s;
}
} // namespace

TEST (EngineBuffers, AnUnpreparedEngineSilencesEveryChannel)
{
    MultibandEngine engine;
    auto buffer = makeNoise (4, 300, 1);
    engine.updateSettings (defaultSettings());
    engine.process (buffer);

    // A range of exactly 0 to 0 means that no sample of the noise is left. Channels 2 and 3 are
    // included, although a prepared engine leaves channels past the second alone.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        EXPECT_EQ (buffer.findMinMax (c, 0, buffer.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
}

TEST (EngineBuffers, OnlyTheFirstTwoChannelsAreProcessed)
{
    const auto input = makeNoise (3, 2000, 2);
    const auto three = processedFresh (input, busySettings());

    juce::AudioBuffer<float> stereoInput (2, input.getNumSamples());
    stereoInput.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    stereoInput.copyFrom (1, 0, input, 1, 0, input.getNumSamples());
    const auto two = processedFresh (stereoInput, busySettings());

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (three.getSample (c, i), two.getSample (c, i));

    // The third channel keeps its samples at their own positions: it is not even delayed by the
    // engine's latency, unlike the two processed channels.
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (three.getSample (2, i), input.getSample (2, i));
}

TEST (EngineBuffers, AMonoBufferIsProcessedOnItsOneChannel)
{
    const auto input = makeNoise (1, 2000, 3);
    const auto dry = processedFresh (input, dryOnlySettings());
    EXPECT_LT (maxErrorAgainstDelayed (dry, input, delay), 1.0e-6f);

    const auto busy = processedFresh (input, busySettings());
    EXPECT_TRUE (allFinite (busy));
    // Being finite is not enough, since a plain delayed copy would be finite too. The error of
    // more than 0.01 shows that the stages really worked on the single channel.
    EXPECT_GT (maxErrorAgainstDelayed (busy, input, delay), 0.01f);
}

TEST (EngineBuffers, BlockSizesDoNotChangeTheOutput)
{
    // The mode changes at a sample where a block starts whatever its size,
    // and then ramps through the middle of blocks: each new character takes
    // over at its own sample. Empty blocks between the others change nothing.
    const auto input = makeNoise (2, 6000, 4);
    const auto before = busySettings();
    auto after = before;
    after.mode = 0.0f;
    // The 30 ms mode ramp takes 1323 samples at 44.1 kHz, so it runs from sample 2000 to about
    // 3323 and leaves a settled stretch before the end at 6000.
    constexpr int changeAt = 2000;

    const auto inBlocksOf = [&] (int blockSize)
    {
        MultibandEngine engine;
        engine.prepare (44100.0, before);
        auto buffer = input;

        for (int start = 0; start < buffer.getNumSamples();)
        {
            // No block may straddle the change, or its settings would arrive at a different sample
            // for each block size. With blocks of 511 the fourth starts at 1533 and would end at
            // 2044; it is cut at 2000, and the next one starts there with the new mode.
            const auto& settings = start < changeAt ? before : after;
            const auto end =
                std::min (start + blockSize, start < changeAt ? changeAt : buffer.getNumSamples());
            // Both buffers refer to the channels of `buffer` from `start` on and own no samples,
            // so processing `block` writes its result straight into what the lambda returns.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, end - start);
            juce::AudioBuffer<float> empty (buffer.getArrayOfWritePointers(), 2, start, 0);
            processed (engine, std::move (empty), settings);
            engine.updateSettings (settings);
            engine.process (block);
            start = end;
        }

        return buffer;
    };

    const auto whole = inBlocksOf (input.getNumSamples());

    for (const int blockSize : { 1, 7, 64, 511, 4096 })
    {
        SCOPED_TRACE (blockSize);
        const auto buffer = inBlocksOf (blockSize);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), whole.getSample (c, i))
                    << "channel " << c << " sample " << i;
    }
}

TEST (EngineSamples, NonFiniteSamplesCountAsSilence)
{
    auto clean = makeNoise (2, 3000, 5);
    auto dirty = clean;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (int k = 0; k < 60; ++k)
    {
        // The bad samples lie 37 apart, from 100 to 2283, on alternating channels. As the values
        // cycle by three and the channels by two, each value lands ten times on each channel: NaN
        // on channel 0 at sample 100 (k = 0) and on channel 1 at 211 (k = 3).
        const auto c = k % 2, i = 100 + 37 * k;
        dirty.setSample (c, i, bad[k % 3]);
        clean.setSample (c, i, 0.0f);
    }

    const auto fromDirty = processedFresh (dirty, busySettings());
    const auto fromClean = processedFresh (clean, busySettings());

    // Exact equality also covers the channel that was intact at that moment, and it would fail on
    // any NaN in the output, because NaN equals nothing.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < clean.getNumSamples(); ++i)
            ASSERT_EQ (fromDirty.getSample (c, i), fromClean.getSample (c, i));
}

TEST (EngineSamples, HugeSamplesNeverTurnIntoNaNOrInfinity)
{
    for (const auto level : { 1.0e6f, 1.0e20f, std::numeric_limits<float>::max() })
    {
        SCOPED_TRACE (level);
        // The gains pile up on purpose: +24 dB at the output alone is a factor of about 15.8,
        // which takes the largest float out of range if nothing limits it.
        auto settings = busySettings();
        settings.up = 200.0f;
        settings.output = 24.0f;
        settings.lowGain = settings.midGain = settings.highGain = 12.0f;

        MultibandEngine engine;
        engine.prepare (44100.0, settings);

        // Extreme samples, then ordinary ones: the engine must recover too.
        auto loud = makeNoise (2, 2000, 6, level);
        EXPECT_TRUE (allFinite (processed (engine, loud, settings)));

        // The level detector falls by about 9 dB per 40 ms, so even a burst
        // far above full scale has left it within three seconds.
        auto after = processed (engine, makeNoise (2, 3 * 44100, 7), settings);
        EXPECT_TRUE (allFinite (after));
        // An engine stuck at silence would pass the finite check, so the last 1000 samples must
        // also be audible.
        EXPECT_GT (after.getMagnitude (3 * 44100 - 1000, 1000), 0.01f);
    }
}

TEST (EngineSettingsRecord, NonFiniteValuesBecomeZeroFieldByField)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    // Walking the table of member pointers tests a field added to that table without further
    // changes here. The inner loop checks that the neighbours keep their defaults.
    for (size_t field = 0; field < engineSettingFields.size(); ++field)
        for (const auto value : bad)
        {
            auto settings = defaultSettings();
            settings.*engineSettingFields[field] = value;
            const auto cleaned = withNonFiniteReplaced (settings);

            for (size_t other = 0; other < engineSettingFields.size(); ++other)
                EXPECT_EQ (cleaned.*engineSettingFields[other],
                           other == field ? 0.0f : defaultSettings().*engineSettingFields[other]);
        }
}

TEST (EngineSettingsRecord, NonFiniteSettingsKeepTheOutputFinite)
{
    for (size_t field = 0; field < engineSettingFields.size(); ++field)
    {
        auto settings = busySettings();
        settings.*engineSettingFields[field] = std::numeric_limits<float>::quiet_NaN();
        MultibandEngine engine;
        engine.prepare (44100.0, settings);
        // The NaN goes in through prepare and the infinity through the later update, so both ways
        // into the engine meet a bad value.
        settings.*engineSettingFields[field] = std::numeric_limits<float>::infinity();
        EXPECT_TRUE (allFinite (processed (engine, makeNoise (2, 3000, 8), settings))) << "field " << field;
    }
}

TEST (EngineRates, RatesNoEngineRunsAtFallBackAndStayFinite)
{
    const struct
    {
        // A rate of 2.0e7 falls back although it is finite and positive, so there is an upper
        // limit as well; zero and tiny rates are kept as announced.
        double announced, expected;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 44100.0 },
        { -48000.0, 44100.0 },
        { std::numeric_limits<double>::infinity(), 44100.0 },
        { 2.0e7, 44100.0 },
        { 0.0, 0.0 }, // no time passes: ramps and glides are instant
        { 1.0e-3, 1.0e-3 },
        { 24000.0, 24000.0 }, // the high crossover's limit, 12 kHz, is the Nyquist frequency
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.announced);
        auto settings = busySettings();
        settings.highCrossover = 12000.0f;
        MultibandEngine engine;
        engine.prepare (c.announced, settings);
        EXPECT_EQ (engine.getSampleRate(), c.expected);

        // Every setting moves, the crossovers too, on loud noise.
        auto output = processed (engine, makeNoise (2, 4096, 31, 2.0f), settings);
        settings.lowCrossover = 900.0f;
        settings.mode = 0.0f;
        settings.output = 24.0f;
        output = processed (engine, output, settings);
        EXPECT_TRUE (allFinite (output));
    }
}

TEST (EngineRates, APrepareDuringAGlideStartsAfresh)
{
    auto settings = busySettings();
    MultibandEngine used;
    used.prepare (48000.0, settings);
    settings.lowCrossover = 700.0f;
    settings.highCrossover = 9000.0f;
    processed (used, makeNoise (2, 300, 32), settings);
    // Without a glide still under way, the checks after the second prepare would prove nothing.
    ASSERT_GT (used.getGlideSamplesLeft(), 0);

    // Prepared again in the middle of the glide, at another rate.
    used.prepare (44100.0, settings);
    EXPECT_EQ (used.getGlideSamplesLeft(), 0);
    LowPassKernel low, high;
    // The coefficients must already be those of the new crossovers at the new rate, not of a point
    // along the interrupted glide.
    EXPECT_EQ (used.getCoefficients (0), designLowPass (low, 44100.0, 700.0f));
    EXPECT_EQ (used.getCoefficients (1), designLowPass (high, 44100.0, 9000.0f));

    // From then on it sounds exactly like an engine that never ran.
    MultibandEngine fresh;
    fresh.prepare (44100.0, settings);
    const auto input = makeNoise (2, 5000, 33);
    const auto a = processed (used, input, settings);
    const auto b = processed (fresh, input, settings);

    // The comparison starts at the first sample because leftovers would show there: the 300
    // earlier samples had filled the 256-sample delay.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ", " << i;
}

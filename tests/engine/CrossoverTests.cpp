// The linear-phase crossover: the filter design, the band split measured
// through the engine, and the coefficient glide.

#include "EngineRuns.h"
#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr int delay = MultibandEngine::latencySamples;

LowPassKernel design (double rate, float cutoff)
{
    LowPassKernel kernel;
    return designLowPass (kernel, rate, cutoff);
}

double dcGain (const LowPassKernel& k)
{
    double sum = k[256];

    for (int m = 0; m < 256; ++m)
        sum += 2.0 * k[(size_t)m];

    return sum;
}

/** The kernel's zero-phase amplitude response at a frequency. */
double amplitude (const LowPassKernel& k, double frequency, double rate)
{
    double sum = k[256];

    for (int m = 0; m < 256; ++m)
        sum += 2.0 * k[(size_t)m] *
               std::cos (2.0 * juce::MathConstants<double>::pi * frequency * (256 - m) / rate);

    return sum;
}

/** Settings under which the output is the bands weighted by their gains
    alone: everything blended in, no dynamics, no crusher. */
EngineSettings bandsOnlySettings (float lowDb, float midDb, float highDb)
{
    auto s = defaultSettings();
    s.amount = 100.0f;
    s.up = s.down = 0.0f;
    s.lowGain = lowDb;
    s.midGain = midDb;
    s.highGain = highDb;
    return s;
}

} // namespace

TEST (LowPassDesign, MatchesTheWorkedValues)
{
    const auto low = design (44100.0, 120.0f);
    EXPECT_NEAR (low[256], 0.0062401f, 5.0e-7f);
    // The centre tap before normalisation is 2 fc (the window is 1 there), so
    // the ratio is the unnormalised DC gain.
    EXPECT_NEAR (2.0 * 120.0 / 44100.0 / low[256], 0.87213, 5.0e-5);

    EXPECT_NEAR (design (44100.0, 6200.0f)[256], 0.28118f, 5.0e-6f);
    EXPECT_NEAR (design (44100.0, 6200.0f)[0], 0.0f, 1.0e-9f); // the window's zero at the ends
}

TEST (LowPassDesign, HasUnityDcGainAndClampsItsCutoff)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto cutoff : { 40.0f, 120.0f, 1000.0f, 1500.0f, 6200.0f, 12000.0f })
            EXPECT_NEAR (dcGain (design (rate, cutoff)), 1.0, 2.0e-6) << rate << " Hz, " << cutoff << " Hz";

    // Above 0.45 times the rate the design stops at 0.45 times the rate...
    EXPECT_EQ (design (22050.0, 12000.0f), design (22050.0, 9922.5f));
    EXPECT_EQ (design (20000.0, 9500.0f), design (20000.0, 9000.0f)); // 0.475 of the rate
    EXPECT_EQ (design (8000.0, 1.0e9f), design (8000.0, 3600.0f));
    // ...and below 0.00001 times the rate at that.
    EXPECT_EQ (design (44100.0, 0.0f), design (44100.0, 0.4f));
    EXPECT_EQ (design (44100.0, -50.0f), design (44100.0, 0.4f));
    EXPECT_NE (design (44100.0, 120.0f), design (44100.0, 120.1f));

    // Nonsense rates still give a finite, normalised filter.
    for (const auto rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_NEAR (dcGain (design (rate, 1000.0f)), 1.0, 2.0e-6) << rate;
}

TEST (LowPassDesign, IsAPureFunction)
{
    const auto a = design (48000.0, 433.3f);
    design (96000.0, 7000.0f);
    EXPECT_EQ (a, design (48000.0, 433.3f));
}

TEST (Crossover, NeutralSettingsOnlyDelay)
{
    auto amountZero = defaultSettings();
    amountZero.amount = 0.0f;
    amountZero.lowGain = 12.0f;
    amountZero.mode = 2.0f;
    const auto flatBands = bandsOnlySettings (0.0f, 0.0f, 0.0f);

    struct Signal
    {
        const char* name;
        juce::AudioBuffer<float> buffer;
    };

    const Signal signals[] = {
        { "stereo noise", makeNoise (2, 8000, 61) },
        { "mono noise", makeNoise (1, 8000, 62) },
        { "impulse", makeImpulse (2000) },
        { "sine 90 Hz", makeSine (2, 8000, 90.0, 44100.0, 0.7f, 1.0) },
        { "sine 3 kHz", makeSine (2, 8000, 3000.0, 44100.0, 0.7f, 1.0) },
        { "sine 15 kHz", makeSine (1, 8000, 15000.0, 44100.0, 0.7f, 1.0) },
    };

    for (const auto& settings : { amountZero, flatBands })
        for (const auto& s : signals)
        {
            const auto output = processedFresh (s.buffer, settings);
            EXPECT_LT (maxErrorAgainstDelayed (output, s.buffer, delay), 2.0e-6f) << s.name;

            // The first 256 samples come from the empty history.
            EXPECT_EQ (output.getMagnitude (0, delay), 0.0f) << s.name;
        }
}

TEST (Crossover, ConstantInputLandsInTheLowBand)
{
    // Raising the mid and high bands by 12 dB must leave a constant untouched;
    // raising the low band must scale it.
    const auto input = makeConstant (2, 4000, 0.25f);
    const auto midAndHighUp = processedFresh (input, bandsOnlySettings (0.0f, 12.0f, 12.0f));
    const auto lowUp = processedFresh (input, bandsOnlySettings (12.0f, 0.0f, 0.0f));

    for (int i = 600; i < 4000; ++i)
    {
        ASSERT_NEAR (midAndHighUp.getSample (0, i), 0.25f, 1.0e-6f) << i;
        ASSERT_NEAR (lowUp.getSample (1, i), 0.25f * juce::Decibels::decibelsToGain (12.0f), 1.0e-5f) << i;
    }
}

TEST (Crossover, EachBandHasTheResponseOfItsKernels)
{
    // A band's impulse response is the difference between two runs that differ
    // only in that band's gain, divided by the difference of the gains.
    const double rate = 48000.0;
    const float lowHz = 250.0f, highHz = 3000.0f;
    const auto low = design (rate, lowHz), high = design (rate, highHz);
    const float gainDb[] = { 12.0f, -12.0f };
    const auto gainDifference =
        juce::Decibels::decibelsToGain (12.0f) - juce::Decibels::decibelsToGain (-12.0f);

    for (int band = 0; band < 3; ++band)
    {
        juce::AudioBuffer<float> responses[2];

        for (int run = 0; run < 2; ++run)
        {
            float gains[3] = { 0.0f, 0.0f, 0.0f };
            gains[band] = gainDb[run];
            auto settings = bandsOnlySettings (gains[0], gains[1], gains[2]);
            settings.lowCrossover = lowHz;
            settings.highCrossover = highHz;
            responses[run] = processedFresh (makeImpulse (600), settings, rate);
        }

        for (const auto frequency : { 20.0, 100.0, 250.0, 700.0, 1500.0, 3000.0, 6000.0, 12000.0, 20000.0 })
        {
            std::complex<double> measured;

            for (int n = 0; n < 600; ++n)
            {
                const auto h =
                    (responses[0].getSample (0, n) - responses[1].getSample (0, n)) / gainDifference;
                measured += (double)h *
                            std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * n / rate);
            }

            const auto l1 = amplitude (low, frequency, rate), l2 = amplitude (high, frequency, rate);
            const double expected[] = { l1, l2 - l1, 1.0 - l2 };
            EXPECT_NEAR (std::abs (measured), std::abs (expected[band]), 1.0e-4)
                << "band " << band << " at " << frequency << " Hz";
        }
    }
}

TEST (CrossoverGlide, ReachesTheExactDesignAfterTwentyFiveMilliseconds)
{
    struct Case
    {
        double rate;
        int glideSamples;
    };

    for (const auto& c : { Case { 44100.0, 1102 }, Case { 48000.0, 1200 }, Case { 20.0, 1 } })
    {
        SCOPED_TRACE (c.rate);
        auto settings = defaultSettings();
        MultibandEngine engine;
        engine.prepare (c.rate, settings);

        // The same values again never start a glide.
        engine.updateSettings (settings);
        EXPECT_EQ (engine.getGlideSamplesLeft(), 0);

        settings.lowCrossover = 300.0f;
        engine.updateSettings (settings);
        EXPECT_EQ (engine.getGlideSamplesLeft(), c.glideSamples);

        auto buffer = makeNoise (2, c.glideSamples - 1, 63);
        engine.process (buffer);

        if (c.glideSamples > 1)
        {
            EXPECT_NE (engine.getCoefficients (0), design (c.rate, 300.0f));
        }

        auto last = makeNoise (2, 1, 64);
        engine.process (last);
        EXPECT_EQ (engine.getGlideSamplesLeft(), 0);
        EXPECT_EQ (engine.getCoefficients (0), design (c.rate, 300.0f));
        EXPECT_EQ (engine.getCoefficients (1), design (c.rate, 6200.0f));
    }
}

TEST (CrossoverGlide, MovesLinearlyAndRestartsFromWhereItGotTo)
{
    auto settings = defaultSettings();
    MultibandEngine engine;
    engine.prepare (44100.0, settings);
    const auto start = engine.getCoefficients (1);

    // Only the high crossover moves: the low set stays exactly where it is.
    settings.highCrossover = 9000.0f;
    engine.updateSettings (settings);
    auto buffer = makeNoise (2, 551, 65);
    engine.process (buffer);

    const auto target = design (44100.0, 9000.0f);
    const auto halfWay = engine.getCoefficients (1);
    EXPECT_EQ (engine.getCoefficients (0), design (44100.0, 120.0f));
    EXPECT_NEAR (halfWay[256], start[256] + (target[256] - start[256]) * 551.0f / 1102.0f, 1.0e-5f);

    // A new change continues from the coefficients reached, over a full glide.
    settings.highCrossover = 2000.0f;
    engine.updateSettings (settings);
    EXPECT_EQ (engine.getGlideSamplesLeft(), 1102);
    auto one = makeNoise (2, 1, 66);
    engine.process (one);
    const auto next = design (44100.0, 2000.0f);
    EXPECT_NEAR (engine.getCoefficients (1)[256], halfWay[256] + (next[256] - halfWay[256]) / 1102.0f,
                 1.0e-6f);
}

TEST (CrossoverGlide, KeepsTheOutputSmoothWhileTheCrossoverMoves)
{
    // A crossover swept at every block while a sine plays: no sample-to-sample
    // jump larger than the sine itself can make.
    auto settings = bandsOnlySettings (12.0f, -12.0f, 0.0f);
    MultibandEngine engine;
    engine.prepare (44100.0, settings);
    const auto input = makeSine (2, 44100, 200.0, 44100.0, 0.5f, 1.0);
    auto output = input;
    float largestStep = 0.0f;

    for (int start = 0; start < input.getNumSamples(); start += 64)
    {
        settings.lowCrossover = 40.0f + 960.0f * (float)start / (float)input.getNumSamples();
        engine.updateSettings (settings);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                        std::min (64, input.getNumSamples() - start));
        engine.process (block);
    }

    for (int i = 1000; i < output.getNumSamples(); ++i)
        largestStep =
            std::max (largestStep, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));

    // A 200 Hz sine of amplitude 0.5 * 3.98 moves at most about 0.113 per sample.
    EXPECT_LT (largestStep, 0.15f);
}

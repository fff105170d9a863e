// The dynamics over time: how fast the level detector and the gain smoothers
// of each mode move, and which of their attack and release applies when the
// level rises or falls; then the same seen through the whole engine.

#include "EngineTestSettings.h"
#include "engine/BandDynamics.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

/** Runs the bands sample by sample with every band's peak at `peak`. */
void runBands (band_dynamics::State& state, const band_dynamics::GainComputer& computer, float peak,
               int samples)
{
    band_dynamics::Run run {};
    run.computers.set (0, maxRunLength, computer);

    for (int k = 0; k < maxRunLength; ++k)
    {
        for (int b = 0; b < band_dynamics::numBands; ++b)
        {
            run.peakRows[k][b] = peak;
            run.bandGains[b][k] = 1.0f;
        }

        run.upAmount[k] = run.downAmount[k] = 1.0f;
    }

    for (int done = 0; done < samples;)
    {
        const auto length = std::min (samples - done, maxRunLength);
        band_dynamics::advanceRun<lanes::FourLaneIsa> (
            state, band_dynamics::detectorFor (rate), run, length, [] (int) {}, [] (int, const auto&) {});
        done += length;
    }
}

/** How much of the way from `start` to `end` a value still has to go. */
float remaining (float value, float start, float end)
{
    return (value - end) / (start - end);
}

const float oneOverE = std::exp (-1.0f);
} // namespace

TEST (DynamicsTiming, EachModesSmoothersAttackAndReleaseWithTheirOwnTimes)
{
    // The level is held still (the detector sits at the peak), so each
    // smoother moves exponentially from where it starts to its target and
    // covers all but 1/e of the way in its own time.
    enum Smoother
    {
        cut,
        boost
    };

    const struct
    {
        const char* what;
        Smoother smoother;
        float levelDb, startDb;
        float CompressionCharacter::*timeMs;
    } cases[] = {
        // Loud: the cut grows (attack) from nothing.
        { "cut attack", cut, 0.0f, 0.0f, &CompressionCharacter::downAttackMs },
        // Between the thresholds: a cut left over fades (release).
        { "cut release", cut, -30.0f, -10.0f, &CompressionCharacter::downReleaseMs },
        // Quiet: the boost grows (attack) from nothing.
        { "boost attack", boost, -60.0f, 0.0f, &CompressionCharacter::upAttackMs },
        // Between the thresholds: a boost left over fades (release).
        { "boost release", boost, -30.0f, 10.0f, &CompressionCharacter::upReleaseMs },
    };

    for (int mode = 0; mode < 3; ++mode)
    {
        const auto& character = characterForMode (mode);
        const auto computer = band_dynamics::gainComputerFor (character, rate);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("mode ") + juce::String (mode) + ", " + c.what);
            const auto peak = std::pow (10.0f, c.levelDb / 20.0f);

            // Where the smoother settles for this level.
            band_dynamics::State settled;
            std::fill (std::begin (settled.envelope), std::end (settled.envelope), peak);
            runBands (settled, computer, peak, (int)(rate * 5.0));

            band_dynamics::State state;
            std::fill (std::begin (state.envelope), std::end (state.envelope), peak);
            auto& values = c.smoother == cut ? state.cutDb : state.boostDb;
            const auto& targets = c.smoother == cut ? settled.cutDb : settled.boostDb;
            std::fill (std::begin (values), std::end (values), c.startDb);

            runBands (state, computer, peak, (int)std::lround (character.*c.timeMs * 0.001 * rate));

            for (int b = 0; b < 3; ++b)
            {
                ASSERT_GT (std::abs (targets[b] - c.startDb), 1.0f) << "band " << b << " has nowhere to go";
                EXPECT_NEAR (remaining (values[b], c.startDb, targets[b]), oneOverE, 0.01f) << "band " << b;
            }
        }
    }
}

TEST (DynamicsTiming, TheDetectorRisesFastAndFallsSlowly)
{
    const auto computer = band_dynamics::gainComputerFor (characterForMode (1), rate);

    // Rising: 0.3 ms to cover all but 1/e of a step up.
    band_dynamics::State rising;
    runBands (rising, computer, 0.5f, (int)std::lround (0.0003 * rate));
    EXPECT_NEAR (remaining (rising.envelope[0], 0.0f, 0.5f), oneOverE, 0.03f);

    // Falling: 40 ms, not the rising time.
    band_dynamics::State falling;
    std::fill (std::begin (falling.envelope), std::end (falling.envelope), 0.5f);
    runBands (falling, computer, 0.0f, (int)std::lround (0.04 * rate));
    EXPECT_NEAR (remaining (falling.envelope[0], 0.5f, 0.0f), oneOverE, 0.01f);
}

TEST (DynamicsTiming, TheEngineCompressesALoudStepFasterInFasterModes)
{
    // A constant input (all of it in the low band) steps from -60 dB to
    // -6 dB. The time until the output has dropped by half of its eventual
    // cut follows each mode's attack; the linear-phase crossover and the
    // detector add a few milliseconds.
    float halfTimeMs[3] {};

    for (int mode = 0; mode < 3; ++mode)
    {
        auto settings = defaultSettings();
        settings.amount = 100.0f;
        settings.up = 0.0f; // the cut alone
        settings.mode = (float)mode;

        MultibandEngine engine;
        engine.prepare (rate, settings);
        const auto quiet = (int)(rate * 0.5), loud = (int)(rate * 2.0);
        juce::AudioBuffer<float> buffer (1, quiet + loud);
        buffer.clear();
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.001f, quiet);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0) + quiet, 0.5f, loud);
        engine.updateSettings (settings);
        engine.process (buffer);

        // The step arrives at the output after the crossover's delay.
        const auto start = quiet + MultibandEngine::latencySamples;
        const auto settledDb = 20.0f * std::log10 (buffer.getSample (0, buffer.getNumSamples() - 1) / 0.5f);
        auto i = start;
        while (i < buffer.getNumSamples() &&
               20.0f * std::log10 (buffer.getSample (0, i) / 0.5f) > settledDb * 0.5f)
            ++i;
        halfTimeMs[mode] = (float)((i - start) * 1000.0 / rate);

        const auto attackMs = characterForMode (mode).downAttackMs;
        EXPECT_GE (halfTimeMs[mode], attackMs * std::log (2.0f) - 1.0f) << "mode " << mode;
        EXPECT_LE (halfTimeMs[mode], attackMs * std::log (2.0f) + 6.0f) << "mode " << mode;
    }

    EXPECT_GT (halfTimeMs[0], halfTimeMs[1]);
    EXPECT_GT (halfTimeMs[1], halfTimeMs[2]);
}

// Band dynamics: steady-state gain changes against the fixed thresholds, the
// compression characters and their interpolation, the stereo link and the
// up/down scaling.
//
// A constant input lands entirely in the low band, where the level detector
// reads it exactly, so the settled output over the input is the low band's
// gain change.

#include "EngineRuns.h"
#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 22050.0;

// The processed output is the dry signal plus the band changes, and a strong
// cut cancels most of the dry signal, so the single-precision filter sums
// show up as a few thousandths of a dB.
constexpr float toleranceDb = 5.0e-3f;

EngineSettings compressionSettings (float mode, float up = 100.0f, float down = 100.0f)
{
    auto s = defaultSettings();
    s.amount = 100.0f;
    s.mode = mode;
    s.up = up;
    s.down = down;
    return s;
}

/** The gain change, in dB, that the low band settles at for a constant
    input of the given level, with different levels (and signs) per channel
    if asked. */
std::pair<float, float> settledGainDb (const EngineSettings& settings, float leftDb, float rightDb,
                                       float leftSign = 1.0f, float rightSign = 1.0f)
{
    MultibandEngine engine;
    engine.prepare (rate, settings);
    const float levels[] = { leftSign * juce::Decibels::decibelsToGain (leftDb, -200.0f),
                             rightSign * juce::Decibels::decibelsToGain (rightDb, -200.0f) };

    // Three seconds: more than nine of the slowest time constants (250 ms).
    juce::AudioBuffer<float> buffer (2, (int)(3 * rate));

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), levels[c], buffer.getNumSamples());

    engine.updateSettings (settings);
    engine.process (buffer);
    const auto last = buffer.getNumSamples() - 1;
    return { juce::Decibels::gainToDecibels (buffer.getSample (0, last) / levels[0], -300.0f),
             juce::Decibels::gainToDecibels (buffer.getSample (1, last) / levels[1], -300.0f) };
}

float settledGainDb (const EngineSettings& settings, float levelDb)
{
    return settledGainDb (settings, levelDb, levelDb).first;
}
} // namespace

TEST (Dynamics, LowBandSettlesAtTheTargetsOfEachMode)
{
    struct Row
    {
        float levelDb;
        float smooth, punch, destroy; // cut (negative) plus boost (positive), dB
    };

    const Row rows[] = {
        { -6.0f, -7.2f, -9.6f, -11.25f }, //
        { -18.0f, -0.9f, -0.6f, 0.0f },   // at the downward threshold: inside the soft knees
        { -60.0f, 12.0f, 16.0f, 21.0f },  // up to each mode's boost ceiling
        { -84.0f, 4.8f, 7.2f, 12.0f },    // the silence gate at 0.4
        { -100.0f, 0.0f, 0.0f, 0.0f },    // gated off
    };

    for (const auto& row : rows)
    {
        const float expected[] = { row.smooth, row.punch, row.destroy };

        for (int mode = 0; mode < 3; ++mode)
            EXPECT_NEAR (settledGainDb (compressionSettings ((float)mode), row.levelDb), expected[mode],
                         toleranceDb)
                << "mode " << mode << " at " << row.levelDb << " dB";
    }
}

TEST (Dynamics, UpAndDownScaleTheirDirection)
{
    struct Case
    {
        float up, down, levelDb, expectedDb;
    };

    const Case cases[] = {
        { 200.0f, 100.0f, -60.0f, 32.0f }, // twice the boost, beyond the 18 dB ceiling
        { 50.0f, 100.0f, -60.0f, 8.0f },   //
        { 0.0f, 100.0f, -60.0f, 0.0f },    // upward off
        { 100.0f, 200.0f, -6.0f, -19.2f }, //
        { 100.0f, 0.0f, -6.0f, 0.0f },     // downward off
        { 0.0f, 0.0f, -84.0f, 0.0f },      //
    };

    for (const auto& c : cases)
        EXPECT_NEAR (settledGainDb (compressionSettings (1.0f, c.up, c.down), c.levelDb), c.expectedDb,
                     toleranceDb)
            << "up " << c.up << ", down " << c.down << ", " << c.levelDb << " dB";
}

TEST (Dynamics, OneLevelPerBandDrivesBothChannels)
{
    // A loud left channel lowers a quiet right channel by exactly as much.
    const auto [left, right] = settledGainDb (compressionSettings (1.0f), -6.0f, -50.0f);
    EXPECT_NEAR (left, -9.6f, toleranceDb);
    EXPECT_NEAR (right, left, 1.0e-4f);

    // On its own the quiet channel would be boosted instead.
    EXPECT_GT (settledGainDb (compressionSettings (1.0f), -50.0f), 5.0f);
}

TEST (CompressionCharacter, InterpolatesBetweenNeighbouringModes)
{
    struct Case
    {
        float mode;
        CompressionCharacter expected;
    };

    const Case cases[] = {
        { 0.0f, { 20, 200, 30, 250, 12, 2.5f, 2, 12 } },
        { 1.0f, { 12, 80, 10, 120, 6, 5, 3, 18 } },
        { 2.0f, { 1, 30, 2, 40, 0, 16, 8, 30 } },
        { 1.5f, { 6.5f, 55, 6, 80, 3, 10.5f, 5.5f, 24 } },
        { 0.25f, { 18, 170, 25, 217.5f, 10.5f, 3.125f, 2.25f, 13.5f } },
    };

    for (const auto& c : cases)
    {
        const auto got = interpolateCharacter (c.mode);
        const auto& e = c.expected;
        const float pairs[][2] = { { got.downAttackMs, e.downAttackMs },
                                   { got.downReleaseMs, e.downReleaseMs },
                                   { got.upAttackMs, e.upAttackMs },
                                   { got.upReleaseMs, e.upReleaseMs },
                                   { got.kneeDb, e.kneeDb },
                                   { got.downRatio, e.downRatio },
                                   { got.upRatio, e.upRatio },
                                   { got.maxBoostDb, e.maxBoostDb } };

        for (const auto& [value, expected] : pairs)
            EXPECT_FLOAT_EQ (value, expected) << "mode " << c.mode;
    }

    // Interpolated knees below 0.001 dB count as hard: at a mode just short of
    // DESTROY the knee is tiny, and the threshold itself asks for no cut.
    EXPECT_LT (interpolateCharacter (1.99999f).kneeDb, 0.001f);
    EXPECT_NEAR (settledGainDb (compressionSettings (1.99999f), -18.0f), 0.0f, toleranceDb);
}

TEST (CompressionCharacter, AModeChangeMorphsThroughTheMiddleMode)
{
    auto settings = compressionSettings (0.0f);
    MultibandEngine engine;
    engine.prepare (44100.0, settings);
    EXPECT_EQ (engine.getCharacter().kneeDb, 12.0f);

    // Half-way through the 30 ms mode ramp (1323 samples) the character is
    // close to the middle row; at the end it is exactly the last.
    settings.mode = 2.0f;
    engine.updateSettings (settings);
    auto half = makeNoise (2, 662, 71);
    engine.process (half);
    EXPECT_NEAR (engine.getCharacter().kneeDb, 6.0f, 0.05f);
    EXPECT_NEAR (engine.getCharacter().downRatio, 5.0f, 0.05f);

    auto rest = makeNoise (2, 700, 72);
    engine.process (rest);
    EXPECT_EQ (engine.getCharacter().kneeDb, 0.0f);
    EXPECT_EQ (engine.getCharacter().maxBoostDb, 30.0f);
}

namespace
{
/** The gain change, in dB, that a sine of the given frequency and peak
    level settles at: the output's RMS over the input's, over the last half
    second of three. */
float settledSineGainDb (const EngineSettings& settings, float frequency, float levelDb)
{
    const auto amplitude = juce::Decibels::decibelsToGain (levelDb, -200.0f);
    const auto buffer =
        processedFresh (makeSine (2, (int)(3 * rate), frequency, rate, amplitude), settings, rate);
    const auto window = (int)(0.5 * rate);
    const auto rms = buffer.getRMSLevel (0, buffer.getNumSamples() - window, window);
    return juce::Decibels::gainToDecibels (rms / (amplitude * std::sqrt (0.5f)), -300.0f);
}
} // namespace

TEST (Dynamics, MidAndHighBandsUseTheirOwnThresholds)
{
    // A sine well inside one band. PUNCH: ratio 5 down, 3 up, 6 dB knee;
    // mid thresholds -21 / -39 dB, high -24 / -42 dB (3 and 6 dB below the
    // low band's). The detector's ripple on a sine reads a little below the
    // peak, hence the wider tolerance.
    const struct
    {
        const char* band;
        float frequency, levelDb, expectedDb;
    } cases[] = {
        { "mid", 1000.0f, -9.0f, -9.6f },   // 12 dB over -21: cut 0.8 x 12
        { "mid", 1000.0f, -51.0f, 8.0f },   // 12 dB under -39: boost 2/3 x 12
        { "high", 9000.0f, -12.0f, -9.6f }, // 12 dB over -24
        { "high", 9000.0f, -54.0f, 8.0f },  // 12 dB under -42
    };

    for (const auto& c : cases)
        EXPECT_NEAR (settledSineGainDb (compressionSettings (1.0f), c.frequency, c.levelDb), c.expectedDb,
                     0.25f)
            << c.band << " band at " << c.levelDb << " dB";
}

TEST (Dynamics, EachBandIsLinkedByItsOwnLevelOnBothChannels)
{
    // A sine within one band, loud on one channel and quiet on the other:
    // the band's one level is its louder channel's, so the quiet channel is
    // lowered exactly as the loud one is (on its own it would be boosted),
    // and the loud one as if both were loud.
    const struct
    {
        const char* band;
        float frequency;
    } bands[] = { { "low", 60.0f }, { "mid", 1000.0f }, { "high", 9000.0f } };
    const auto settings = compressionSettings (1.0f);
    const auto loud = juce::Decibels::decibelsToGain (-9.0f), quiet = juce::Decibels::decibelsToGain (-51.0f);
    const auto samples = (int)(3 * rate), window = (int)(0.5 * rate);

    for (const auto& band : bands)
    {
        const auto bothLoudDb = settledSineGainDb (settings, band.frequency, -9.0f);
        EXPECT_LT (bothLoudDb, -5.0f) << band.band;

        for (const int loudChannel : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (band.band) + " band, loud channel " + juce::String (loudChannel));
            auto input = makeSine (2, samples, band.frequency, rate, 1.0f);
            input.applyGain (loudChannel, 0, samples, loud);
            input.applyGain (1 - loudChannel, 0, samples, quiet);
            const auto output = processedFresh (input, settings, rate);

            const auto gainDbOf = [&] (int c)
            {
                return juce::Decibels::gainToDecibels (output.getRMSLevel (c, samples - window, window) /
                                                       input.getRMSLevel (c, samples - window, window));
            };

            EXPECT_NEAR (gainDbOf (loudChannel), bothLoudDb, 0.05f);
            EXPECT_NEAR (gainDbOf (1 - loudChannel), gainDbOf (loudChannel), 0.05f);
        }
    }
}

TEST (Dynamics, TheLinkReadsMagnitudesWhateverTheSign)
{
    // A loud channel of either sign lowers a quiet one of either sign by
    // as much as it lowers itself.
    for (const auto loudSign : { 1.0f, -1.0f })
    {
        for (const auto quietSign : { 1.0f, -1.0f })
        {
            SCOPED_TRACE (juce::String (loudSign) + " / " + juce::String (quietSign));
            const auto [loud, quiet] =
                settledGainDb (compressionSettings (1.0f), -6.0f, -50.0f, loudSign, quietSign);
            EXPECT_NEAR (loud, -9.6f, toleranceDb);
            EXPECT_NEAR (quiet, loud, 1.0e-4f);
        }
    }
}

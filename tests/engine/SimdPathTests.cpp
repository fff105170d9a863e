// Every instruction set the engine can compute with gives the same bits as
// the portable one: on long, varied input with every parameter automated,
// crossover glides, mono and stereo, and blocks of every odd size.

#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr SimdPath allPaths[] = { SimdPath::plain, SimdPath::fourLanes, SimdPath::avx2 };

/** Drum-like material: decaying tone bursts with a noisy attack, over a
    quiet bed, so that every band rises, falls and sits below its threshold. */
juce::AudioBuffer<float> makeMaterial (int channels, int samples, double rate, int seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    const auto beat = (int)(rate * 0.37);

    for (int i = 0; i < samples; ++i)
    {
        const auto sinceHit = i % beat;
        const auto decay = (float)std::exp (-(double)sinceHit / (rate * 0.08));
        const auto body = (float)std::sin (2.0 * juce::MathConstants<double>::pi * 70.0 * sinceHit / rate);
        const auto click = sinceHit < 200 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
        const auto hiss = (random.nextFloat() * 2.0f - 1.0f) * 0.003f;

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, 0.8f * decay * body + 0.5f * decay * click + hiss * (float)(c + 1));
    }

    return buffer;
}

/** Random settings across every parameter's whole range, the crossovers
    included, so that glides start at random blocks. */
EngineSettings randomSettings (juce::Random& random)
{
    const auto between = [&random] (float low, float high)
    { return low + random.nextFloat() * (high - low); };
    return { between (0.0f, 100.0f),      between (0.0f, 100.0f),   between (-24.0f, 24.0f),
             between (0.0f, 200.0f),      between (0.0f, 200.0f),   between (-12.0f, 12.0f),
             between (-12.0f, 12.0f),     between (-12.0f, 12.0f),  between (40.0f, 1000.0f),
             between (1500.0f, 12000.0f), (float)random.nextInt (3) };
}

/** Processes the input in blocks of random sizes (0 to 4096, most of them
    odd), with new random settings every few blocks; with `crusherOftenOff`
    the bitcrusher is switched off in half of them. */
std::vector<float> render (SimdPath path, const juce::AudioBuffer<float>& input, double rate, int seed,
                           bool crusherOftenOff)
{
    MultibandEngine engine;
    engine.setSimdPath (path);
    juce::Random random (seed);
    auto settings = randomSettings (random);
    settings.bitcrush = 30.0f;
    engine.prepare (rate, settings);

    juce::AudioBuffer<float> buffer (input);
    const juce::ScopedNoDenormals noDenormals;
    const int sizes[] = { 0, 1, 7, 17, 31, 32, 33, 64, 127, 511, 512, 4096 };

    for (int start = 0; start < buffer.getNumSamples();)
    {
        const auto length =
            std::min (sizes[random.nextInt ((int)std::size (sizes))], buffer.getNumSamples() - start);

        if (random.nextInt (4) == 0)
        {
            settings = randomSettings (random);

            if (crusherOftenOff && random.nextBool())
                settings.bitcrush = 0.0f;
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        engine.updateSettings (settings);
        engine.process (block);
        start += length;
    }

    std::vector<float> samples;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        samples.insert (samples.end(), buffer.getReadPointer (c),
                        buffer.getReadPointer (c) + buffer.getNumSamples());
    return samples;
}

/** The index of the first sample whose bits differ, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long)i;

    return a.size() == b.size() ? -1 : (long)a.size();
}
} // namespace

TEST (SimdPaths, EveryPathComputesThePlainPathsBits)
{
    const struct
    {
        const char* name;
        int channels;
        double rate;
        bool noise;
        bool crusherOftenOff;
    } inputs[] = {
        { "stereo material at 44.1 kHz", 2, 44100.0, false, false },
        { "stereo noise at 48 kHz", 2, 48000.0, true, false },
        { "mono material at 96 kHz", 1, 96000.0, false, false },
        { "stereo material at 48 kHz, the crusher often off", 2, 48000.0, false, true },
        { "mono noise at 44.1 kHz, the crusher often off", 1, 44100.0, true, true },
    };

    for (const auto& in : inputs)
    {
        SCOPED_TRACE (in.name);
        const auto samples = (int)(in.rate * 4.0);
        const auto input = in.noise ? makeNoise (in.channels, samples, 5, 0.7f)
                                    : makeMaterial (in.channels, samples, in.rate, 9);
        const auto reference = render (SimdPath::plain, input, in.rate, 77, in.crusherOftenOff);

        for (const auto path : allPaths)
        {
            if (path == SimdPath::plain || !isAvailable (path))
                continue;

            SCOPED_TRACE (nameOf (path));
            EXPECT_EQ (firstDifference (render (path, input, in.rate, 77, in.crusherOftenOff), reference),
                       -1);
        }
    }
}

TEST (SimdPaths, TheFastestAvailablePathIsTheDefault)
{
    MultibandEngine engine;
    EXPECT_EQ (engine.getSimdPath(), fastestSimdPath());
    EXPECT_TRUE (isAvailable (SimdPath::plain));

    // An unavailable path is refused, and the engine keeps the one it has.
    for (const auto path : allPaths)
    {
        engine.setSimdPath (SimdPath::plain);
        engine.setSimdPath (path);
        EXPECT_EQ (engine.getSimdPath(), isAvailable (path) ? path : SimdPath::plain);
    }
}

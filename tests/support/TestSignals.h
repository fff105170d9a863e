#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** White noise in [-level, level], the same for the same seed. */
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, int seed, float level = 0.5f)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * level);

    return buffer;
}

/** A unit impulse at the first sample of one channel. */
inline juce::AudioBuffer<float> makeImpulse (int samples)
{
    juce::AudioBuffer<float> buffer (1, samples);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    return buffer;
}

/** A sine of amplitude `level`; channel c starts c times `channelPhase`
    radians later. */
inline juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double rate,
                                          float level, double channelPhase = 0.0)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (
                c, i,
                level * (float)std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate +
                                         c * channelPhase));

    return buffer;
}

inline juce::AudioBuffer<float> makeConstant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

    return buffer;
}

/** The largest absolute difference between `output` and `input` delayed by
    `delay` samples (zeros outside it), from `firstSample` on. */
inline float maxErrorAgainstDelayed (const juce::AudioBuffer<float>& output,
                                     const juce::AudioBuffer<float>& input, int delay, int firstSample = 0)
{
    float worst = 0.0f;

    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = firstSample; i < output.getNumSamples(); ++i)
        {
            const auto source = i - delay;
            const auto expected =
                source >= 0 && source < input.getNumSamples() ? input.getSample (c, source) : 0.0f;
            worst = std::max (worst, std::abs (output.getSample (c, i) - expected));
        }

    return worst;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

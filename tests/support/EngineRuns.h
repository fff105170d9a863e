#pragma once

// Running audio through the engine alone, as one block.

#include "engine/MultibandEngine.h"

/** The buffer after `engine` processed it as one block with `settings`. */
inline juce::AudioBuffer<float> processed (MultibandEngine& engine, juce::AudioBuffer<float> buffer,
                                           const EngineSettings& settings)
{
    engine.updateSettings (settings);
    engine.process (buffer);
    return buffer;
}

/** The buffer after a fresh engine, prepared at `rate` with `settings`,
    processed it as one block. */
inline juce::AudioBuffer<float> processedFresh (juce::AudioBuffer<float> buffer,
                                                const EngineSettings& settings, double rate = 44100.0)
{
    MultibandEngine engine;
    engine.prepare (rate, settings);
    return processed (engine, std::move (buffer), settings);
}

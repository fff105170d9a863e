// How fast the engine processes, on its own. The "realtime" counter is
// seconds of audio per second of CPU time.

#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** Processes blocks of noise; `moveCrossover` redesigns the filters at every
    block, as crossover automation does. */
void processBlocks (benchmark::State& state, const EngineSettings& settings, bool moveCrossover)
{
    const auto channels = (int)state.range (0);
    const auto blockSize = (int)state.range (1);
    const auto source = makeNoise (channels, blockSize, 1);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    auto current = settings;

    MultibandEngine engine;
    engine.prepare (sampleRate, settings);
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);

        if (moveCrossover)
            current.lowCrossover = current.lowCrossover < 500.0f ? current.lowCrossover + 1.0f : 120.0f;

        engine.updateSettings (current);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto audioSeconds = (double)state.iterations() * blockSize / sampleRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

void defaultSettingsBench (benchmark::State& state)
{
    processBlocks (state, defaultSettings(), false);
}

void busySettingsBench (benchmark::State& state)
{
    auto s = defaultSettings();
    s.amount = 100.0f;
    s.bitcrush = 60.0f;
    s.mode = 2.0f;
    processBlocks (state, s, false);
}

void automatedCrossoverBench (benchmark::State& state)
{
    processBlocks (state, defaultSettings(), true);
}

void designLowPassBench (benchmark::State& state)
{
    LowPassKernel kernel;
    auto cutoff = 120.0f;

    for (auto _ : state)
    {
        designLowPass (kernel, sampleRate, cutoff);
        cutoff = cutoff < 12000.0f ? cutoff * 1.01f : 40.0f;
        benchmark::DoNotOptimize (kernel.data());
    }
}
} // namespace

// Arguments: channels, block size.
BENCHMARK (defaultSettingsBench)->Args ({ 2, 512 })->Args ({ 1, 512 })->Args ({ 2, 64 });
BENCHMARK (busySettingsBench)->Args ({ 2, 512 });
BENCHMARK (automatedCrossoverBench)->Args ({ 2, 512 });
BENCHMARK (designLowPassBench);

BENCHMARK_MAIN();

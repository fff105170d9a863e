// How fast the engine processes, on its own. The "realtime" counter is
// seconds of audio per second of CPU time.

#include "EngineTestSettings.h"
#include "TestSignals.h"
#include "engine/MultibandEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr double sampleRate = 48000.0;

/** Processes blocks of noise; `moveCrossover` redesigns the filters at every
    block, as crossover automation does. Arguments: channels, block size,
    SimdPath (-1 for the fastest available one) and sample rate. */
void processBlocks (benchmark::State& state, const EngineSettings& settings, bool moveCrossover)
{
    const auto channels = (int)state.range (0);
    const auto blockSize = (int)state.range (1);
    const auto path = state.range (2) < 0 ? fastestSimdPath() : (SimdPath)state.range (2);
    const auto rate = (double)state.range (3);

    if (!isAvailable (path))
    {
        state.SkipWithError ("this processor lacks the instructions");
        return;
    }

    const auto source = makeNoise (channels, blockSize, 1);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    auto current = settings;

    MultibandEngine engine;
    engine.setSimdPath (path);
    engine.prepare (rate, settings);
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

    const auto audioSeconds = (double)state.iterations() * blockSize / rate;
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

/** The crossover's two low-passes alone, for two channels: the part of the
    work whose arithmetic (513 taps, summed in order, in single precision)
    is fixed, so its speed is the processor's add and multiply throughput.
    Argument: SimdPath. */
void crossoverAloneBench (benchmark::State& state)
{
    const auto path = (SimdPath)state.range (0);

    if (!isAvailable (path))
    {
        state.SkipWithError ("this processor lacks the instructions");
        return;
    }

    const auto kernels = crossover_kernels::kernelsForPath (path);
    LowPassKernel low, high;
    designLowPass (low, sampleRate, 120.0f);
    designLowPass (high, sampleRate, 6200.0f);
    const auto noise = makeNoise (1, crossover_kernels::historyLength, 3);
    crossover_kernels::RunOutput output;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            kernels.shared (noise.getReadPointer (0), low.data(), high.data(), output.lowPassLow,
                            output.lowPassHigh, maxRunLength);
        benchmark::DoNotOptimize (output.lowPassLow);
    }

    const auto audioSeconds = (double)state.iterations() * maxRunLength / sampleRate;
    state.counters["realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

/** The ratios the engine's speed is judged by, each measured from work done
    in turns within the same iterations (a few blocks of each, after one
    untimed block that brings its data into the caches), so that a change in
    the processor's clock or in what else the machine runs weighs on both
    sides alike: the engine's speed as a share of the crossover's alone (a
    block of 512 stereo samples at the default settings against the
    crossover's two low-passes over as many samples), and what a crossover
    moved at every block costs against the steady settings. Argument:
    SimdPath. */
void engineRatiosBench (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto path = (SimdPath)state.range (0);

    if (!isAvailable (path))
    {
        state.SkipWithError ("this processor lacks the instructions");
        return;
    }

    constexpr int channels = 2, blockSize = 512, timedBlocks = 8;
    const auto source = makeNoise (channels, blockSize, 1);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    const auto settings = defaultSettings();
    auto moving = settings;
    MultibandEngine steady, automated;

    for (auto* engine : { &steady, &automated })
    {
        engine->setSimdPath (path);
        engine->prepare (sampleRate, settings);
    }

    const auto kernels = crossover_kernels::kernelsForPath (path);
    LowPassKernel low, high;
    designLowPass (low, sampleRate, settings.lowCrossover);
    designLowPass (high, sampleRate, settings.highCrossover);
    const auto noise = makeNoise (1, crossover_kernels::historyLength, 3);
    crossover_kernels::RunOutput output;
    const juce::ScopedNoDenormals noDenormals;
    Clock::duration steadyTime {}, automatedTime {}, crossoverTime {};

    // Each workload once untimed, so that it finds its own data in the
    // caches as it would running on its own, then a few blocks timed.
    const auto timed = [] (Clock::duration& total, auto&& work)
    {
        work();
        const auto start = Clock::now();

        for (int block = 0; block < timedBlocks; ++block)
            work();

        total += Clock::now() - start;
    };

    for (auto _ : state)
    {
        timed (steadyTime,
               [&]
               {
                   buffer.makeCopyOf (source, true);
                   steady.updateSettings (settings);
                   steady.process (buffer);
                   benchmark::DoNotOptimize (buffer.getReadPointer (0));
               });
        timed (automatedTime,
               [&]
               {
                   buffer.makeCopyOf (source, true);
                   moving.lowCrossover = moving.lowCrossover < 500.0f ? moving.lowCrossover + 1.0f : 120.0f;
                   automated.updateSettings (moving);
                   automated.process (buffer);
                   benchmark::DoNotOptimize (buffer.getReadPointer (0));
               });
        timed (crossoverTime,
               [&]
               {
                   for (int run = 0; run < blockSize / maxRunLength; ++run)
                       for (int channel = 0; channel < channels; ++channel)
                           kernels.shared (noise.getReadPointer (0), low.data(), high.data(),
                                           output.lowPassLow, output.lowPassHigh, maxRunLength);
                   benchmark::DoNotOptimize (output.lowPassLow);
               });
    }

    const auto seconds = [] (Clock::duration d) { return std::chrono::duration<double> (d).count(); };
    state.counters["engineOfCrossover"] = seconds (crossoverTime) / seconds (steadyTime);
    state.counters["automatedCost"] = seconds (automatedTime) / seconds (steadyTime);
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

// Arguments: channels, block size, SimdPath (0 plain, 1 four lanes, 2 AVX2,
// -1 the fastest available), sample rate.
constexpr int fastest = -1, rate48k = 48000;
BENCHMARK (defaultSettingsBench)->ArgsProduct ({ { 1, 2 }, { 512 }, { fastest }, { rate48k } });
BENCHMARK (busySettingsBench)->Args ({ 2, 512, fastest, rate48k });
BENCHMARK (automatedCrossoverBench)->Args ({ 2, 512, fastest, rate48k });

// The same work through each instruction set.
BENCHMARK (defaultSettingsBench)->ArgsProduct ({ { 2 }, { 512 }, { 0, 1, 2 }, { rate48k } });
BENCHMARK (automatedCrossoverBench)->ArgsProduct ({ { 2 }, { 512 }, { 0, 1, 2 }, { rate48k } });

// How the cost grows with the sample rate and the block size.
BENCHMARK (defaultSettingsBench)->ArgsProduct ({ { 2 }, { 512 }, { fastest }, { 44100, 96000, 192000 } });
BENCHMARK (defaultSettingsBench)
    ->ArgsProduct ({ { 2 }, { 16, 64, 256, 1024, 4096 }, { fastest }, { rate48k } });
BENCHMARK (crossoverAloneBench)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (engineRatiosBench)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (designLowPassBench);

BENCHMARK_MAIN();

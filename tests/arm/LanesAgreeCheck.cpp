// The four-lane instruction set (NEON when built for 64-bit ARM) against the
// portable lanes: the decibel arithmetic, the crossover kernels, gliding and
// not, and the band dynamics with the blend must give the same bits. A program of its own with no
// dependency but the engine's lane headers, so that it can be cross-built
// for ARM and run under an emulator on any build machine.

#include "engine/AfterCrossover.h"
#include "engine/CrossoverKernels.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{
using lanes::FourLaneIsa;
using lanes::PlainIsa;

// Calls the generic function once per instruction set and spills both four-lane results to memory.
// Comparing bytes rather than floats is stricter than ==: 0.0f and -0.0f count as different, while
// two NaNs with the same bits count as equal.
template <typename Function>
bool sameBits (Function function)
{
    float plain[4], fast[4];
    PlainIsa::store (plain, function (PlainIsa {}));
    FourLaneIsa::store (fast, function (FourLaneIsa {}));
    return std::memcmp (plain, fast, sizeof (plain)) == 0;
}
} // namespace

int main()
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> between (-1.0f, 1.0f);
    long mismatches = 0;

    for (int i = 0; i < 200000; ++i)
    {
        float gains[4], decibels[4];

        for (int k = 0; k < 4; ++k)
        {
            gains[k] = std::exp2 (between (random) * 60.0f);
            decibels[k] = between (random) * 120.0f;
        }

        mismatches += !sameBits (
            [&gains] (auto isa)
            { return decibel_math::decibelsFromGain<decltype (isa)> (decltype (isa)::load (gains)); });
        mismatches += !sameBits (
            [&decibels] (auto isa)
            { return decibel_math::gainFromDecibels<decltype (isa)> (decltype (isa)::load (decibels)); });
    }

    float history[crossover_kernels::historyLength], low[257], high[257], steps[257];
    for (auto& sample : history)
        sample = between (random);
    for (int m = 0; m < 257; ++m)
    {
        low[m] = between (random) * 0.01f;
        high[m] = between (random) * 0.01f;
        steps[m] = between (random) * 1.0e-5f;
    }

    crossover_kernels::RunOutput plain, fast;
    crossover_kernels::kernelsFor<PlainIsa, 4, 16>().shared (history, low, high, plain.lowPassLow,
                                                             plain.lowPassHigh, maxRunLength);
    crossover_kernels::kernelsFor<FourLaneIsa, 4, 16>().shared (history, low, high, fast.lowPassLow,
                                                                fast.lowPassHigh, maxRunLength);
    mismatches += std::memcmp (&plain, &fast, sizeof (plain)) != 0;

    // A run of a glide that lands on its target within the run, one set
    // moving and both, for two channels.
    for (const bool highMoves : { false, true })
    {
        const float* histories[] { history, history };
        float kernels[2][2][257];
        crossover_kernels::RunOutput outputs[2][2];

        for (int isa = 0; isa < 2; ++isa)
        {
            std::memcpy (kernels[isa][0], low, sizeof (low));
            std::memcpy (kernels[isa][1], high, sizeof (high));
            static float centres[2 * maxRunLength];
            crossover_kernels::Glide glide { { kernels[isa][0], kernels[isa][1] },
                                             { steps, steps },
                                             { high, low },
                                             { true, highMoves },
                                             20,
                                             maxRunLength,
                                             centres };
            (isa == 0 ? crossover_kernels::kernelsFor<PlainIsa, 4, 16>()
                      : crossover_kernels::kernelsFor<FourLaneIsa, 4, 16>())
                .gliding (histories, 2, glide, outputs[isa]);
        }

        mismatches += std::memcmp (outputs[0], outputs[1], sizeof (outputs[0])) != 0;
        mismatches += std::memcmp (kernels[0], kernels[1], sizeof (kernels[0])) != 0;
    }

    // The band dynamics and the blend over runs of both lengths, with soft
    // and hard knees, for one and two channels.
    float dry[2][maxRunLength];
    crossover_kernels::RunOutput filtered[2];
    for (int c = 0; c < 2; ++c)
    {
        for (auto& sample : dry[c])
            sample = between (random);
        for (int k = 0; k < maxRunLength; ++k)
        {
            filtered[c].lowPassLow[k] = between (random) * 0.5f;
            filtered[c].lowPassHigh[k] = between (random) * 0.8f;
        }
    }

    static after_crossover::Run plainRun, fastRun;
    plainRun.filtered = filtered;
    plainRun.delayed[0] = dry[0];
    plainRun.delayed[1] = dry[1];
    auto& dynamics = plainRun.dynamics;
    for (int k = 0; k < maxRunLength; ++k)
    {
        plainRun.amount[k] = 0.5f + between (random) * 0.5f;
        dynamics.upAmount[k] = 1.0f + between (random);
        dynamics.downAmount[k] = 1.0f + between (random);
        for (int b = 0; b < band_dynamics::numBands; ++b)
            dynamics.bandGains[b][k] = 1.0f + between (random) * 0.5f;
        const auto knee = k % 3 == 0 ? 0.0f : 6.0f + between (random) * 6.0f;
        dynamics.computers.set (k, maxRunLength, { knee, 0.6f, 0.8f, 18.0f, 0.99f, 0.999f, 0.99f, 0.999f });
    }

    for (const int channels : { 1, 2 })
        for (const int length : { maxRunLength, 13 })
        {
            band_dynamics::State plainState, fastState;
            band_dynamics::Smoothing smoothing { 0.9f, 0.9995f };
            fastRun = plainRun;
            after_crossover::process<PlainIsa> (plainState, smoothing, plainRun, channels, length);
            after_crossover::process<FourLaneIsa> (fastState, smoothing, fastRun, channels, length);
            mismatches += std::memcmp (&plainState, &fastState, sizeof (plainState)) != 0;
            for (int c = 0; c < channels; ++c)
                mismatches += std::memcmp (plainRun.blended[c], fastRun.blended[c],
                                           sizeof (float) * (size_t)length) != 0;
        }

    std::printf ("%s lanes against plain lanes: %ld mismatches\n", FourLaneIsa::name, mismatches);
    return mismatches == 0 ? 0 : 1;
}

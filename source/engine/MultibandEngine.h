#pragma once

#include "AfterCrossover.h"
#include "BandDynamics.h"
#include "Bitcrusher.h"
#include "CompressionCharacter.h"
#include "CrossoverKernels.h"
#include "EngineSettings.h"
#include "LowPassDesign.h"
#include "RampedSettings.h"
#include "RunInput.h"
#include "RunLength.h"
#include "SettingRamp.h"
#include "SimdPath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The whole signal path: a linear-phase three-band split, upward and
    downward compression per band from one stereo-linked level, band gains, the
    dry/processed blend, a bitcrusher and the output gain.

    Processes at most two channels in place, in runs of up to 32 samples that
    share each pass over the crossover's taps. Every SimdPath computes the same
    bits. Owns no heap memory, takes no lock and makes no system call; the
    caller flushes denormals to zero around `process`.
*/
class MultibandEngine
{
public:
    static constexpr int maxChannels = after_crossover::maxChannels;
    static constexpr int numBands = band_dynamics::numBands;

    /** The crossover's delay: the centre tap of the 513-tap filters. */
    static constexpr int latencySamples = lowPassCentreTap;
    /** The length of the crossover's impulse response. */
    static constexpr int tailSamples = lowPassTaps;

    MultibandEngine() noexcept;

    /** Resets all signal state, snaps every setting and designs the filters
        for the new rate, so that processing starts without any fade or glide. */
    void prepare (double newSampleRate, const EngineSettings& settings) noexcept;

    /** Sets the ramp targets and starts a coefficient glide if a crossover
        moved. Called once per block, before `process`. */
    void updateSettings (const EngineSettings& settings) noexcept;

    /** Processes the first two channels in place; further channels are left
        alone. Before `prepare` every channel is cleared. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Chooses the instructions to compute with (the fastest available one
        from construction on). An unavailable path is ignored. Not while
        `process` runs. */
    void setSimdPath (SimdPath path) noexcept;
    SimdPath getSimdPath() const noexcept { return simdPath; }

    // Read access for the tests and the display.
    double getSampleRate() const noexcept { return sampleRate; }
    const LowPassKernel& getCoefficients (int set) const noexcept { return coeffs[(size_t)set]; }
    int getGlideSamplesLeft() const noexcept { return glideSamplesLeft; }
    const CompressionCharacter& getCharacter() const noexcept { return character; }

private:
    void updateCharacter (float mode) noexcept;
    void startGlideIfCrossoversMoved (const EngineSettings& settings) noexcept;

    static constexpr int ringSize = 1024;
    static constexpr int ringMask = ringSize - 1;
    static constexpr int runLength = maxRunLength;

    void processChannels (float* const* channels, int numChannels, int numSamples) noexcept;

    template <int numChannels>
    void processChannels (float* const* channels, int numSamples) noexcept;

    /** Writes a run of input samples into the delay lines. */
    template <int numChannels>
    void writeRun (float* const* channels, int start, int length) noexcept;

    /** Both filters for every channel through a run of a coefficient glide. */
    template <int numChannels>
    void filterGlidingRun (int length, crossover_kernels::RunOutput* filtered) noexcept;

    /** Both filters for every channel through a run, the coefficients at rest. */
    template <int numChannels>
    void filterRestingRun (int length, crossover_kernels::RunOutput* filtered) noexcept;

    /** Everything after the crossover for a run of samples. */
    template <int numChannels>
    void finishRun (float* const* channels, int start, int length,
                    const crossover_kernels::RunOutput* filtered) noexcept;

    /** Makes a new character where the schedule and the mode call for one
        (never when the mode rested on the character's own before the run
        was filled), and gives each sample of the run its gain computer. */
    void followMode (const float* modes, int length, bool modeRested) noexcept;

    double sampleRate = 44100.0;
    bool prepared = false;
    SimdPath simdPath = SimdPath::plain;
    crossover_kernels::Kernels kernels {};
    after_crossover::Function afterCrossoverStage = nullptr;
    run_input::Function inputStage = nullptr;
    int32_t writeIndex = 0;
    int32_t glideSamplesLeft = 0;
    int32_t characterCounter = 0;
    float characterMode = 1.0f; // the mode the character was last made for
    float lowCrossoverHz = 120.0f;
    float highCrossoverHz = 6200.0f;
    Bitcrusher bitcrusher;
    CompressionCharacter character;
    band_dynamics::Smoothing smoothing;
    band_dynamics::GainComputer gainComputer; // made from `character`
    bool runHasGainComputer = false;          // every sample of the run's gain computers is `gainComputer`
    band_dynamics::State bandState;
    after_crossover::Run afterCrossover;
    std::array<LowPassKernel, 2> coeffs {};
    std::array<LowPassKernel, 2> targetCoeffs {};
    std::array<LowPassKernel, 2> coeffSteps {};
    std::array<bool, 2> setMoves {}; // whether a set's coefficients change in the glide at all
    // Each sample is written twice, half a buffer apart, so that any run's
    // history can be read in one piece.
    std::array<std::array<float, 2 * ringSize>, maxChannels> delayLines {};
    // While the coefficients glide, each sample of a run has a centre tap of
    // its own.
    std::array<float, 2 * maxRunLength> glideCentres {};
    struct
    {
        float crush[runLength] {}, outputGain[runLength] {}, modes[runLength] {};
    } runSettings; // the settings of each sample of a run that afterCrossover does not hold
    // One per ramped setting, in the order of ramped_settings::all.
    std::array<SettingRamp, ramped_settings::all.size()> ramps;
};

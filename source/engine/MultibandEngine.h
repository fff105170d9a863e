#pragma once

#include "CompressionCharacter.h"
#include "EngineSettings.h"
#include "LowPassDesign.h"
#include "SettingRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

/** The whole signal path: a linear-phase three-band split, upward and
    downward compression per band from one stereo-linked level, band gains, the
    dry/processed blend, a bitcrusher and the output gain.

    Processes at most two channels in place, one sample at a time across the
    channels. Owns no heap memory, takes no lock and makes no system call; the
    caller flushes denormals to zero around `process`.
*/
class MultibandEngine
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int numBands = 3;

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

    // Read access for the tests and the display.
    double getSampleRate() const noexcept { return sampleRate; }
    bool isPrepared() const noexcept { return prepared; }
    const LowPassKernel& getCoefficients (int set) const noexcept { return coeffs[(size_t)set]; }
    int getGlideSamplesLeft() const noexcept { return glideSamplesLeft; }
    const CompressionCharacter& getCharacter() const noexcept { return character; }

private:
    using Ramp = SettingRamp;

    struct RampTargets;
    static RampTargets rampTargetsFor (const EngineSettings& settings) noexcept;

    void updateCharacter (float mode) noexcept;
    void startGlideIfCrossoversMoved (const EngineSettings& settings) noexcept;
    void advanceGlide() noexcept;

    /** The crossover's outputs for a run of consecutive samples: both
        low-passes and the delayed input, per channel and sample. */
    struct CrossoverRun
    {
        static constexpr int maxLength = 16;
        float lowPassLow[maxChannels][maxLength];
        float lowPassHigh[maxChannels][maxLength];
        float delayed[maxChannels][maxLength];
    };

    template <int numChannels>
    void processChannels (float* const* channels, int numSamples) noexcept;

    /** Writes a run of input samples to the history and filters them. */
    template <int numChannels>
    void filterRun (float* const* channels, int start, int length, CrossoverRun& run) noexcept;

    /** Everything after the crossover for one sample of a run. */
    template <int numChannels>
    void finishSample (float* const* channels, int index, const CrossoverRun& run, int indexInRun) noexcept;

    float bandGainChange (int band, float peak, float upAmount, float downAmount) noexcept;

    double sampleRate = 44100.0;
    bool prepared = false;
    int32_t writeIndex = 0;
    int32_t glideSamplesLeft = 0;
    int32_t characterCounter = 0;
    float lowCrossoverHz = 120.0f;
    float highCrossoverHz = 6200.0f;
    float crushPhase = 1.0f;
    float downAttackCoeff = 0.0f, downReleaseCoeff = 0.0f, upAttackCoeff = 0.0f, upReleaseCoeff = 0.0f;
    float detectorAttackCoeff = 0.0f, detectorReleaseCoeff = 0.0f;
    CompressionCharacter character;
    std::array<LowPassKernel, 2> coeffs {};
    std::array<LowPassKernel, 2> targetCoeffs {};
    std::array<LowPassKernel, 2> coeffSteps {};
    std::array<std::array<float, 1024>, maxChannels> delayLines {};
    std::array<float, maxChannels> heldSamples {};
    std::array<float, numBands> envelopes {};
    std::array<float, numBands> boostDb {};
    std::array<float, numBands> cutDb {};
    Ramp amountRamp, bitcrushRamp, outputRamp, upRamp, downRamp, modeRamp;
    Ramp lowGainRamp, midGainRamp, highGainRamp;
};

#include "MultibandEngine.h"

#include "Lanes.h"
#include "SampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr int characterUpdateInterval = 8;
constexpr double rampSeconds = 0.03;
constexpr double glideSeconds = 0.025;

// Where each setting's ramp sits among the ramps.
constexpr auto amountRamp = ramped_settings::indexOf (&EngineSettings::amount);
constexpr auto bitcrushRamp = ramped_settings::indexOf (&EngineSettings::bitcrush);
constexpr auto outputRamp = ramped_settings::indexOf (&EngineSettings::output);
constexpr auto upRamp = ramped_settings::indexOf (&EngineSettings::up);
constexpr auto downRamp = ramped_settings::indexOf (&EngineSettings::down);
constexpr auto lowGainRamp = ramped_settings::indexOf (&EngineSettings::lowGain);
constexpr auto midGainRamp = ramped_settings::indexOf (&EngineSettings::midGain);
constexpr auto highGainRamp = ramped_settings::indexOf (&EngineSettings::highGain);
constexpr auto modeRamp = ramped_settings::indexOf (&EngineSettings::mode);
} // namespace

MultibandEngine::MultibandEngine() noexcept
    : character (characterForMode (1))
{
    setSimdPath (fastestSimdPath());
}

void MultibandEngine::setSimdPath (SimdPath path) noexcept
{
    if (!isAvailable (path))
        return;

    simdPath = path;
    kernels = crossover_kernels::kernelsForPath (path);

    switch (path)
    {
        case SimdPath::plain:
            afterCrossoverStage = after_crossover::functionFor<lanes::PlainIsa>();
            inputStage = run_input::functionFor<lanes::PlainIsa>();
            break;
        case SimdPath::fourLanes:
            afterCrossoverStage = after_crossover::functionFor<lanes::FourLaneIsa>();
            inputStage = run_input::functionFor<lanes::FourLaneIsa>();
            break;
        case SimdPath::avx2:
            afterCrossoverStage = after_crossover::avx2Function();
            inputStage = run_input::avx2Function();
            break;
    }
}

void MultibandEngine::prepare (double newSampleRate, const EngineSettings& unsafeSettings) noexcept
{
    const auto settings = withNonFiniteReplaced (unsafeSettings);
    sampleRate = usableSampleRate (newSampleRate);

    for (auto& line : delayLines)
        line.fill (0.0f);

    bitcrusher.reset();
    writeIndex = 0;
    bandState = {};
    characterCounter = 0;

    const auto rampLength = static_cast<int> (std::floor (rampSeconds * sampleRate));

    for (size_t i = 0; i < ramps.size(); ++i)
    {
        const auto& setting = ramped_settings::all[i];
        ramps[i].snapTo (setting.rampedValue (settings.*setting.field), rampLength);
    }

    lowCrossoverHz = settings.lowCrossover;
    highCrossoverHz = settings.highCrossover;
    designLowPass (targetCoeffs[0], sampleRate, lowCrossoverHz);
    designLowPass (targetCoeffs[1], sampleRate, highCrossoverHz);
    coeffs = targetCoeffs;
    glideSamplesLeft = 0;

    smoothing = band_dynamics::detectorFor (sampleRate);

    updateCharacter (settings.mode);
    prepared = true;
}

void MultibandEngine::updateSettings (const EngineSettings& unsafeSettings) noexcept
{
    const auto settings = withNonFiniteReplaced (unsafeSettings);

    for (size_t i = 0; i < ramps.size(); ++i)
    {
        const auto& setting = ramped_settings::all[i];
        ramps[i].setTarget (setting.rampedValue (settings.*setting.field));
    }

    startGlideIfCrossoversMoved (settings);
}

void MultibandEngine::updateCharacter (float mode) noexcept
{
    characterMode = mode;
    character = interpolateCharacter (mode);
    gainComputer = band_dynamics::gainComputerFor (character, sampleRate);
    runHasGainComputer = false;
}

void MultibandEngine::startGlideIfCrossoversMoved (const EngineSettings& settings) noexcept
{
    if (settings.lowCrossover == lowCrossoverHz && settings.highCrossover == highCrossoverHz)
        return;

    // Only a moved frequency needs a new design: the other target is already
    // the design for its frequency (a pure function of it). Both sets glide
    // from the coefficients in use, so a change during a glide continues
    // from wherever the previous one had got to.
    if (settings.lowCrossover != lowCrossoverHz)
        designLowPass (targetCoeffs[0], sampleRate, settings.lowCrossover);

    if (settings.highCrossover != highCrossoverHz)
        designLowPass (targetCoeffs[1], sampleRate, settings.highCrossover);

    lowCrossoverHz = settings.lowCrossover;
    highCrossoverHz = settings.highCrossover;

    glideSamplesLeft = std::max (1, static_cast<int> (sampleRate * glideSeconds));
    const auto steps = static_cast<float> (glideSamplesLeft);

    for (size_t set = 0; set < coeffs.size(); ++set)
    {
        // A set whose every step is zero and which sits on its target keeps
        // the values of its coefficients through the whole glide.
        setMoves[set] = false;

        for (size_t i = 0; i < coeffs[set].size(); ++i)
        {
            coeffSteps[set][i] = (targetCoeffs[set][i] - coeffs[set][i]) / steps;
            setMoves[set] =
                setMoves[set] || coeffSteps[set][i] != 0.0f || targetCoeffs[set][i] != coeffs[set][i];
        }
    }
}

void MultibandEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (!prepared)
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);
    auto* const* channels = numChannels > 0 ? buffer.getArrayOfWritePointers() : nullptr;

    processChannels (channels, numChannels, numSamples);
}

template <int numChannels>
void MultibandEngine::filterGlidingRun (int length, crossover_kernels::RunOutput* filtered) noexcept
{
    // A glide in which neither set moves changes nothing but its count.
    if (setMoves[0] || setMoves[1])
    {
        const float* histories[maxChannels] {};

        for (int c = 0; c < numChannels; ++c)
            histories[c] = delayLines[(size_t)c].data() + ((writeIndex - 2 * lowPassCentreTap) & ringMask);

        crossover_kernels::Glide glide { { coeffs[0].data(), coeffs[1].data() },
                                         { coeffSteps[0].data(), coeffSteps[1].data() },
                                         { targetCoeffs[0].data(), targetCoeffs[1].data() },
                                         { setMoves[0], setMoves[1] },
                                         glideSamplesLeft,
                                         length,
                                         glideCentres.data() };
        kernels.gliding (histories, numChannels, glide, filtered);
    }
    else
    {
        filterRestingRun<numChannels> (length, filtered);
    }

    glideSamplesLeft = std::max (0, glideSamplesLeft - length);

    // The glide ends exactly on the designs; a set at rest already holds
    // their values.
    if (glideSamplesLeft == 0)
        coeffs = targetCoeffs;
}

template <int numChannels>
void MultibandEngine::filterRestingRun (int length, crossover_kernels::RunOutput* filtered) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        kernels.shared (delayLines[(size_t)c].data() + ((writeIndex - 2 * lowPassCentreTap) & ringMask),
                        coeffs[0].data(), coeffs[1].data(), filtered[c].lowPassLow, filtered[c].lowPassHigh,
                        length);
}

template <int numChannels>
void MultibandEngine::writeRun (float* const* channels, int start, int length) noexcept
{
    // In one or two pieces, split where the ring wraps, so that each is a
    // plain loop over consecutive samples.
    const auto first = std::min (length, ringSize - writeIndex);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* line = delayLines[(size_t)c].data();
        const auto* input = channels[c] + start;

        inputStage (input, line + writeIndex, line + writeIndex + ringSize, first);
        inputStage (input + first, line, line + ringSize, length - first);
    }
}

template <int numChannels>
void MultibandEngine::processChannels (float* const* channels, int numSamples) noexcept
{
    crossover_kernels::RunOutput filtered[maxChannels];

    for (int start = 0; start < numSamples;)
    {
        const auto length = std::min (numSamples - start, runLength);
        writeRun<numChannels> (channels, start, length);

        // While the coefficients glide they change at every sample, so each
        // sample of the run gets kernels of its own. Lanes past the end of a
        // short run compute from older samples and are never read.
        if (glideSamplesLeft > 0)
            filterGlidingRun<numChannels> (length, filtered);
        else
            filterRestingRun<numChannels> (length, filtered);

        finishRun<numChannels> (channels, start, length, filtered);
        start += length;
    }
}

void MultibandEngine::followMode (const float* modes, int length, bool modeRested) noexcept
{
    auto& computers = afterCrossover.dynamics.computers;

    // The character is made again on every sample at which the counter is
    // a multiple of the interval; the counter only matters modulo the
    // interval, so it wraps there. A character is a pure function of the
    // mode, so an unchanged mode keeps its own. Each sample's gain computer
    // is written only where it changed.
    // A mode that rested on the character's own before the run was filled
    // holds it through the run and changes nothing.
    int unwrittenFrom = runHasGainComputer ? maxRunLength : 0;

    for (int k = (characterUpdateInterval - characterCounter) % characterUpdateInterval;
         !modeRested && k < length; k += characterUpdateInterval)
        if (modes[k] != characterMode)
        {
            computers.set (std::min (unwrittenFrom, k), k, gainComputer);
            updateCharacter (modes[k]);
            unwrittenFrom = k;
        }

    // The rest of the run's worth, so that the runs after need not write it
    // again while the character stays.
    computers.set (unwrittenFrom, maxRunLength, gainComputer);
    runHasGainComputer = runHasGainComputer || unwrittenFrom == 0;
    characterCounter = (characterCounter + length) % characterUpdateInterval;
}

template <int numChannels>
void MultibandEngine::finishRun (float* const* channels, int start, int length,
                                 const crossover_kernels::RunOutput* filtered) noexcept
{
    // The settings of each sample.
    auto& dynamics = afterCrossover.dynamics;
    auto& crush = runSettings.crush;
    auto& outputGain = runSettings.outputGain;
    const auto crusherOff = ramps[bitcrushRamp].restsAt (0.0f); // through the whole run
    const auto modeRested = ramps[modeRamp].restsAt (characterMode);
    ramps[amountRamp].fill (afterCrossover.amount, length);
    ramps[bitcrushRamp].fill (crush, length);
    ramps[outputRamp].fill (outputGain, length);
    ramps[upRamp].fill (dynamics.upAmount, length);
    ramps[downRamp].fill (dynamics.downAmount, length);
    ramps[modeRamp].fill (runSettings.modes, length);
    ramps[lowGainRamp].fill (dynamics.bandGains[0], length);
    ramps[midGainRamp].fill (dynamics.bandGains[1], length);
    ramps[highGainRamp].fill (dynamics.bandGains[2], length);
    followMode (runSettings.modes, length, modeRested);

    // The dry signal lies in one piece: each sample is written twice, half
    // a buffer apart.
    afterCrossover.filtered = filtered;

    for (int c = 0; c < numChannels; ++c)
        afterCrossover.delayed[c] = delayLines[(size_t)c].data() + writeIndex + ringSize - lowPassCentreTap;

    // Where nothing is crushed, the stage writes the output itself.
    const auto crushing =
        !crusherOff && std::any_of (crush, crush + length, [] (float c) { return c > 0.0f; });
    afterCrossover.outputGain = crushing ? nullptr : outputGain;

    for (int c = 0; c < numChannels; ++c)
        afterCrossover.output[c] = channels[c] + start;

    afterCrossoverStage (bandState, smoothing, afterCrossover, numChannels, length);

    if (crushing)
        bitcrusher.crushRun (channels, numChannels, start, length, afterCrossover.blended, crush, outputGain);
    else
        bitcrusher.passIdleRun (length);

    writeIndex = (writeIndex + length) & ringMask;
}

void MultibandEngine::processChannels (float* const* channels, int numChannels, int numSamples) noexcept
{
    switch (numChannels)
    {
        case 0:
            processChannels<0> (channels, numSamples);
            break;
        case 1:
            processChannels<1> (channels, numSamples);
            break;
        default:
            processChannels<2> (channels, numSamples);
            break;
    }
}

#include "MultibandEngine.h"

#include "FloatLanes.h"
#include "SampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr int delayMask = 1023; // the delay lines are 1024-sample rings
constexpr int characterUpdateInterval = 8;
constexpr double rampSeconds = 0.03;
constexpr double glideSeconds = 0.025;
constexpr double detectorAttackSeconds = 0.0003;
constexpr double detectorReleaseSeconds = 0.04;
constexpr float levelFloorDb = -120.0f;

constexpr std::array<float, MultibandEngine::numBands> downThresholdDb { -18.0f, -21.0f, -24.0f };
constexpr std::array<float, MultibandEngine::numBands> upThresholdDb { -36.0f, -39.0f, -42.0f };

// Far beyond any real signal (300 dB over full scale), yet small enough
// that no gain the engine can apply overflows a float.
constexpr float maxInputMagnitude = 1.0e15f;

float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

float sanitisedInput (float x) noexcept
{
    return std::clamp (finiteOrZero (x), -maxInputMagnitude, maxInputMagnitude);
}

float onePoleCoefficient (double timeTimesRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / timeTimesRate));
}

/** Soft knee of width k applied to how far (in dB) a level is past a threshold. */
float softKnee (float v, float k) noexcept
{
    if (k < 0.001f)
        return std::max (v, 0.0f);

    const auto halfKnee = k * 0.5f;

    if (v <= -halfKnee)
        return 0.0f;

    if (v >= halfKnee)
        return v;

    const auto t = v + halfKnee;
    return t * t / (2.0f * k);
}

float percentToFraction (float percent) noexcept
{
    return percent * 0.01f;
}
float decibelsToGain (float dB) noexcept
{
    return juce::Decibels::decibelsToGain (dB);
}
} // namespace

struct MultibandEngine::RampTargets
{
    float amount, bitcrush, output, up, down, mode, lowGain, midGain, highGain;
};

MultibandEngine::RampTargets MultibandEngine::rampTargetsFor (const EngineSettings& s) noexcept
{
    return { percentToFraction (s.amount), percentToFraction (s.bitcrush), decibelsToGain (s.output),
             percentToFraction (s.up),     percentToFraction (s.down),     s.mode,
             decibelsToGain (s.lowGain),   decibelsToGain (s.midGain),     decibelsToGain (s.highGain) };
}

MultibandEngine::MultibandEngine() noexcept
    : character (characterForMode (1))
{
}

void MultibandEngine::prepare (double newSampleRate, const EngineSettings& unsafeSettings) noexcept
{
    const auto settings = withNonFiniteReplaced (unsafeSettings);
    sampleRate = usableSampleRate (newSampleRate);

    for (auto& line : delayLines)
        line.fill (0.0f);

    crushPhase = 1.0f;
    writeIndex = 0;
    heldSamples.fill (0.0f);
    envelopes.fill (0.0f);
    boostDb.fill (0.0f);
    cutDb.fill (0.0f);
    characterCounter = 0;

    const auto rampLength = static_cast<int> (std::floor (rampSeconds * sampleRate));
    const auto t = rampTargetsFor (settings);
    amountRamp.snapTo (t.amount, rampLength);
    bitcrushRamp.snapTo (t.bitcrush, rampLength);
    outputRamp.snapTo (t.output, rampLength);
    upRamp.snapTo (t.up, rampLength);
    downRamp.snapTo (t.down, rampLength);
    modeRamp.snapTo (t.mode, rampLength);
    lowGainRamp.snapTo (t.lowGain, rampLength);
    midGainRamp.snapTo (t.midGain, rampLength);
    highGainRamp.snapTo (t.highGain, rampLength);

    lowCrossoverHz = settings.lowCrossover;
    highCrossoverHz = settings.highCrossover;
    designLowPass (targetCoeffs[0], sampleRate, lowCrossoverHz);
    designLowPass (targetCoeffs[1], sampleRate, highCrossoverHz);
    coeffs = targetCoeffs;
    glideSamplesLeft = 0;

    detectorReleaseCoeff = onePoleCoefficient (sampleRate * detectorReleaseSeconds);
    detectorAttackCoeff = onePoleCoefficient (sampleRate * detectorAttackSeconds);

    updateCharacter (settings.mode);
    prepared = true;
}

void MultibandEngine::updateSettings (const EngineSettings& unsafeSettings) noexcept
{
    const auto settings = withNonFiniteReplaced (unsafeSettings);
    const auto t = rampTargetsFor (settings);

    amountRamp.setTarget (t.amount);
    bitcrushRamp.setTarget (t.bitcrush);
    outputRamp.setTarget (t.output);
    upRamp.setTarget (t.up);
    downRamp.setTarget (t.down);
    modeRamp.setTarget (t.mode);
    lowGainRamp.setTarget (t.lowGain);
    midGainRamp.setTarget (t.midGain);
    highGainRamp.setTarget (t.highGain);

    startGlideIfCrossoversMoved (settings);
}

void MultibandEngine::updateCharacter (float mode) noexcept
{
    character = interpolateCharacter (mode);

    const auto coefficientFor = [this] (float ms)
    { return onePoleCoefficient (static_cast<double> (ms) * 0.001 * sampleRate); };

    downAttackCoeff = coefficientFor (character.downAttackMs);
    downReleaseCoeff = coefficientFor (character.downReleaseMs);
    upAttackCoeff = coefficientFor (character.upAttackMs);
    upReleaseCoeff = coefficientFor (character.upReleaseMs);
}

void MultibandEngine::startGlideIfCrossoversMoved (const EngineSettings& settings) noexcept
{
    if (settings.lowCrossover == lowCrossoverHz && settings.highCrossover == highCrossoverHz)
        return;

    // Both sets are redesigned even if only one frequency moved; the glide
    // always starts from the coefficients in use, so a change during a glide
    // continues from wherever the previous one had got to.
    lowCrossoverHz = settings.lowCrossover;
    highCrossoverHz = settings.highCrossover;
    designLowPass (targetCoeffs[0], sampleRate, lowCrossoverHz);
    designLowPass (targetCoeffs[1], sampleRate, highCrossoverHz);

    glideSamplesLeft = std::max (1, static_cast<int> (sampleRate * glideSeconds));
    const auto steps = static_cast<float> (glideSamplesLeft);

    for (size_t set = 0; set < coeffs.size(); ++set)
        for (size_t i = 0; i < coeffs[set].size(); ++i)
            coeffSteps[set][i] = (targetCoeffs[set][i] - coeffs[set][i]) / steps;
}

void MultibandEngine::advanceGlide() noexcept
{
    if (glideSamplesLeft <= 0)
        return;

    for (size_t set = 0; set < coeffs.size(); ++set)
        for (size_t i = 0; i < coeffs[set].size(); ++i)
            coeffs[set][i] += coeffSteps[set][i];

    // The last step lands exactly on the design, free of accumulated rounding.
    if (--glideSamplesLeft == 0)
        coeffs = targetCoeffs;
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

float MultibandEngine::bandGainChange (int band, float peak, float upAmount, float downAmount) noexcept
{
    auto& envelope = envelopes[(size_t)band];
    const auto detectorCoeff = peak > envelope ? detectorAttackCoeff : detectorReleaseCoeff;
    envelope = (envelope - peak) * detectorCoeff + peak;

    const auto level = juce::Decibels::gainToDecibels (envelope, levelFloorDb);

    // Upward compression fades out between -75 and -90 dB, so that silence
    // and noise floors are not pulled up.
    const auto gate = juce::jlimit (0.0f, 1.0f, (level + 90.0f) / 15.0f);

    const auto under = softKnee (upThresholdDb[(size_t)band] - level, character.kneeDb);
    const auto boostTarget =
        std::min ((1.0f - 1.0f / character.upRatio) * under, character.maxBoostDb) * gate;

    const auto over = softKnee (level - downThresholdDb[(size_t)band], character.kneeDb);
    const auto cutTarget = (1.0f - 1.0f / character.downRatio) * -over;

    auto& boost = boostDb[(size_t)band];
    const auto boostCoeff = boostTarget > boost ? upAttackCoeff : upReleaseCoeff;
    boost = (boost - boostTarget) * boostCoeff + boostTarget;

    auto& cut = cutDb[(size_t)band];
    const auto cutCoeff = cut > cutTarget ? downAttackCoeff : downReleaseCoeff;
    cut = (cut - cutTarget) * cutCoeff + cutTarget;

    return cut * downAmount + boost * upAmount;
}

namespace
{
/** Both low-passes for one sample: the path taken while the coefficients
    glide. `history` holds the input oldest first, so the newest tap is
    history[512]. The sums run in ascending tap order in single precision. */
void filterOneSample (const float* history, const LowPassKernel& lowKernel, const LowPassKernel& highKernel,
                      float& lowPassLow, float& lowPassHigh, float& delayed) noexcept
{
    float lowSum = 0.0f, highSum = 0.0f;

    for (int m = 0; m < lowPassCentreTap; ++m)
    {
        const auto pair = history[2 * lowPassCentreTap - m] + history[m]; // d(m) + d(512 - m)
        lowSum += lowKernel[(size_t)m] * pair;
        highSum += highKernel[(size_t)m] * pair;
    }

    delayed = history[lowPassCentreTap];
    lowPassLow = delayed * lowKernel[lowPassCentreTap] + lowSum;
    lowPassHigh = delayed * highKernel[lowPassCentreTap] + highSum;
}

/** The same for `lanes` consecutive samples in one pass over the kernels:
    lane k's newest tap is history[512 + k]. Each lane adds its taps in the
    same order and precision as one sample alone, so the results are
    identical; the lanes only let the processor work on several samples at
    once. */
template <int lanes>
void filterLanes (const float* history, const LowPassKernel& lowKernel, const LowPassKernel& highKernel,
                  float* lowPassLow, float* lowPassHigh, float* delayed) noexcept
{
    constexpr auto groups = lanes / FloatLanes::size;
    static_assert (groups * FloatLanes::size == lanes);

    constexpr auto sumsSize = static_cast<std::size_t> (groups);
    FloatLanes lowSums[sumsSize], highSums[sumsSize];

    for (int g = 0; g < groups; ++g)
        lowSums[g] = highSums[g] = FloatLanes::fill (0.0f);

    for (int m = 0; m < lowPassCentreTap; ++m)
    {
        const auto* newer = history + 2 * lowPassCentreTap - m; // d(m)
        const auto* older = history + m;                        // d(512 - m)
        const auto lowCoefficient = FloatLanes::fill (lowKernel[(size_t)m]);
        const auto highCoefficient = FloatLanes::fill (highKernel[(size_t)m]);

        for (int g = 0; g < groups; ++g)
        {
            const auto pair = FloatLanes::load (newer + g * FloatLanes::size) +
                              FloatLanes::load (older + g * FloatLanes::size);
            lowSums[g] += lowCoefficient * pair;
            highSums[g] += highCoefficient * pair;
        }
    }

    for (int g = 0; g < groups; ++g)
    {
        lowSums[g].store (lowPassLow + g * FloatLanes::size);
        highSums[g].store (lowPassHigh + g * FloatLanes::size);
    }

    for (int k = 0; k < lanes; ++k)
    {
        const auto centre = history[lowPassCentreTap + k];
        lowPassLow[k] = centre * lowKernel[lowPassCentreTap] + lowPassLow[k];
        lowPassHigh[k] = centre * highKernel[lowPassCentreTap] + lowPassHigh[k];
        delayed[k] = centre;
    }
}
} // namespace

template <int numChannels>
void MultibandEngine::filterRun (float* const* channels, int start, int length, CrossoverRun& run) noexcept
{
    constexpr auto historyLength = 2 * lowPassCentreTap + CrossoverRun::maxLength;

    for (int c = 0; c < numChannels; ++c)
    {
        auto& line = delayLines[(size_t)c];

        for (int k = 0; k < length; ++k)
            line[(size_t)((writeIndex + k) & delayMask)] = sanitisedInput (channels[c][start + k]);

        // The history this run reads, unrolled from the ring (at most two
        // pieces) and padded with zeros for unused lanes.
        float history[historyLength];
        const auto first = (writeIndex - 2 * lowPassCentreTap) & delayMask;
        const auto count = 2 * lowPassCentreTap + length;
        const auto beforeWrap = std::min (count, (int)line.size() - first);
        std::copy_n (line.data() + first, beforeWrap, history);
        std::copy_n (line.data(), count - beforeWrap, history + beforeWrap);
        std::fill (history + count, history + historyLength, 0.0f);

        if (length == 1)
            filterOneSample (history, coeffs[0], coeffs[1], run.lowPassLow[c][0], run.lowPassHigh[c][0],
                             run.delayed[c][0]);
        else
            filterLanes<CrossoverRun::maxLength> (history, coeffs[0], coeffs[1], run.lowPassLow[c],
                                                  run.lowPassHigh[c], run.delayed[c]);
    }
}

template <int numChannels>
void MultibandEngine::processChannels (float* const* channels, int numSamples) noexcept
{
    CrossoverRun run;

    for (int start = 0; start < numSamples;)
    {
        // While the coefficients glide they change at every sample, so the
        // filters then run one sample at a time; otherwise a run of samples
        // shares each pass over the kernels. Glides only start between blocks.
        const auto length = glideSamplesLeft > 0 ? 1 : std::min (numSamples - start, CrossoverRun::maxLength);
        advanceGlide();
        filterRun<numChannels> (channels, start, length, run);

        for (int k = 0; k < length; ++k)
            finishSample<numChannels> (channels, start + k, run, k);

        start += length;
    }
}

template <int numChannels>
void MultibandEngine::finishSample (float* const* channels, int i, const CrossoverRun& run, int k) noexcept
{
    const auto amount = amountRamp.next();
    const auto crush = bitcrushRamp.next();
    const auto outputGain = outputRamp.next();
    const auto upAmount = upRamp.next();
    const auto downAmount = downRamp.next();
    const auto mode = modeRamp.next();

    // Only the position within the update interval matters, so the counter
    // wraps there instead of running into overflow.
    if (characterCounter == 0)
        updateCharacter (mode);

    characterCounter = (characterCounter + 1) % characterUpdateInterval;

    // The bands add up to the delayed input: low, mid between the two
    // low-passes, high above the upper one.
    float bands[maxChannels][numBands] {}, peaks[numBands] {};

    for (int c = 0; c < numChannels; ++c)
    {
        bands[c][0] = run.lowPassLow[c][k];
        bands[c][1] = run.lowPassHigh[c][k] - run.lowPassLow[c][k];
        bands[c][2] = run.delayed[c][k] - run.lowPassHigh[c][k];

        for (int b = 0; b < numBands; ++b)
            peaks[b] = std::max (peaks[b], std::abs (bands[c][b]));
    }

    // Band dynamics and band gains.
    SettingRamp* const bandGainRamps[] { &lowGainRamp, &midGainRamp, &highGainRamp };
    float bandGains[numBands];

    for (int b = 0; b < numBands; ++b)
    {
        const auto gainChangeDb = bandGainChange (b, peaks[b], upAmount, downAmount);
        const auto bandGain = bandGainRamps[b]->next();
        bandGains[b] = decibelsToGain (gainChangeDb) * bandGain;
    }

    // Bitcrusher: 16 bits at 0 %, down to 4 bits at 50 %; from 50 % on the
    // hold grows from 1 to 16 samples, fractional holds realised by the
    // accumulating phase.
    const auto levels = std::exp2 (16.0f - 12.0f * std::min (2.0f * crush, 1.0f) - 1.0f);
    const auto due = crushPhase >= 1.0f;

    if (due)
        crushPhase = crushPhase - std::floor (crushPhase);

    crushPhase = crushPhase + 1.0f / (1.0f + 15.0f * std::max (2.0f * crush - 1.0f, 0.0f));
    const auto crushMix = std::min (20.0f * crush, 1.0f);

    for (int c = 0; c < numChannels; ++c)
    {
        // Since low + mid + high == dry, this blends the delayed dry signal
        // (amount 0) with the processed bands (amount 1).
        auto y = amount * bands[c][0] * (bandGains[0] - 1.0f) + run.delayed[c][k];
        y = y + amount * bands[c][1] * (bandGains[1] - 1.0f);
        y = y + amount * bands[c][2] * (bandGains[2] - 1.0f);

        if (due)
            heldSamples[(size_t)c] = std::round (y * levels) / levels;

        if (crush > 0.0f)
            y = y + (heldSamples[(size_t)c] - y) * crushMix;

        channels[c][i] = y * outputGain;
    }

    writeIndex = (writeIndex + 1) & delayMask;
}

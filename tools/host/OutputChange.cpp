/*
 * Measures how far processed audio departs from its input by comparing energies over the second
 * half of their common length. The same summing helper serves twice: on a short excerpt for each
 * candidate delay, then over the whole half at the delay that left the smallest difference. The
 * resulting energy ratios become decibels, which the formatter prints.
 */
#include "OutputChange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct Energies
{
    double input = 0.0, output = 0.0, difference = 0.0;
};

/** Sums over the samples [start, end) of every channel both buffers have. */
Energies energiesAt (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int delay,
                     int start, int end)
{
    Energies sums;
    const auto channels = std::min (input.getNumChannels(), output.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        const auto* in = input.getReadPointer (c);
        const auto* out = output.getReadPointer (c);

        for (int i = start; i < end; ++i)
        {
            // `start` must be at least `delay`, or this reads before the beginning of the input;
            // measureOutputChange clamps its delays to ensure that.
            const auto x = (double)in[i - delay], y = (double)out[i];
            sums.input += x * x;
            sums.output += y * y;
            sums.difference += (y - x) * (y - x);
        }
    }

    return sums;
}

// Energy ratios take a factor of 10, not 20: a difference of 0.1 % in amplitude is an energy ratio
// of 1e-6, hence -60 dB. Zero energy gives minus infinity.
double decibels (double energyRatio)
{
    return energyRatio > 0.0 ? 10.0 * std::log10 (energyRatio) : -std::numeric_limits<double>::infinity();
}
} // namespace

OutputChange measureOutputChange (const juce::AudioBuffer<float>& input,
                                  const juce::AudioBuffer<float>& output, int reportedLatency, int maxDelay)
{
    const auto length = std::min (input.getNumSamples(), output.getNumSamples());
    const auto start = length / 2;
    // The first half serves as history for the delayed input: 1000 common samples put `start` at
    // 500 and allow delays up to 500.
    maxDelay = std::clamp (maxDelay, 0, start);

    // The delay is found on a short excerpt, then measured over the whole half.
    const auto excerptEnd = std::min (length, start + 2048);
    auto best = std::clamp (reportedLatency, 0, maxDelay);
    auto bestDifference = energiesAt (input, output, best, start, excerptEnd).difference;

    // Only a strictly smaller difference replaces the best so far, so the reported latency wins
    // ties, as with silence, where all delays match equally.
    for (int delay = 0; delay <= maxDelay; ++delay)
        if (const auto difference = energiesAt (input, output, delay, start, excerptEnd).difference;
            difference < bestDifference)
        {
            best = delay;
            bestDifference = difference;
        }

    const auto sums = energiesAt (input, output, best, start, length);
    OutputChange change;
    change.delaySamples = best;

    // Silent input offers nothing to divide by, so both figures then keep their 0 dB defaults.
    if (sums.input > 0.0)
    {
        change.differenceDb = decibels (sums.difference / sums.input);
        change.levelDb = decibels (sums.output / sums.input);
    }

    return change;
}

juce::String formatOutputChange (const OutputChange& change)
{
    const auto db = [] (double value)
    { return std::isfinite (value) ? juce::String (value, 1) + " dB" : juce::String ("-inf dB"); };

    return "Change:          " + db (change.differenceDb) + " (output minus the input delayed by " +
           juce::String (change.delaySamples) + " samples, against the input); output level " +
           db (change.levelDb) + (change.changesInput() ? "" : "; the output is the input unchanged") + "\n";
}

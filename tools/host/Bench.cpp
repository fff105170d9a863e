/*
 * Measures what a plug-in costs to run, both while processing audio and while left idle, and
 * formats the processing figures as text. The benchmark feeds the audio through in whole blocks,
 * timing each call by the wall clock and the loop as a whole by CPU time. It also keeps the
 * output, so that the report can show how far the plug-in changed the signal.
 */
#include "Bench.h"

#include "OfflineRender.h"
#include "ThreadCpuTime.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Expects ascending values. The index is truncated and capped at the last element: of 4 values,
// 0.5 picks index 2; of 10 values, 0.99 gives 9.9 and so picks index 9, the maximum.
double percentile (std::vector<double> sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;

    const auto index = (size_t)std::min ((double)sorted.size() - 1.0, fraction * (double)sorted.size());
    return sorted[index];
}

// Fills the whole block, silencing channels the audio lacks. The range from start to start plus
// the block's length must lie within the audio.
void copyBlock (const juce::AudioBuffer<float>& audio, int start, juce::AudioBuffer<float>& block)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        if (c < audio.getNumChannels())
            block.copyFrom (c, 0, audio, c, start, block.getNumSamples());
        else
            block.clear (c, 0, block.getNumSamples());
    }
}
} // namespace

BenchResult benchmarkPlugin (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& audio,
                             double sampleRate, int blockSize)
{
    prepareForRender (plugin, sampleRate, blockSize);
    plugin.setNonRealtime (false);

    // Processing is in place, so one buffer must hold the widest of the three: mono audio through
    // a stereo plug-in needs 2 channels.
    const auto channels = std::max (
        { audio.getNumChannels(), plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels() });
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    // A tail shorter than a block is left out: 1000 samples in blocks of 512 give one block.
    const auto numBlocks = audio.getNumSamples() / blockSize;

    copyBlock (audio, 0, block);
    plugin.processBlock (block, midi); // warm-up: first touches of memory and lazy set-up

    // The measured blocks' output, kept to check that the plug-in did work;
    // written once beforehand, so that the first touch of each of its pages
    // (a trip into the kernel) falls outside the measured time.
    juce::AudioBuffer<float> processed (audio.getNumChannels(), numBlocks * blockSize);

    for (int c = 0; c < processed.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (processed.getWritePointer (c), processed.getNumSamples());

    std::vector<double> times;
    // Reserved up front so that the vector never reallocates inside the measured loop.
    times.reserve ((size_t)numBlocks);
    const auto cpuStart = threadCpuSeconds();

    for (int b = 0; b < numBlocks; ++b)
    {
        // The previous call overwrote the block with its output, so the input is copied in afresh.
        // This copying counts towards the CPU time but not towards the block times.
        copyBlock (audio, b * blockSize, block);
        midi.clear();
        const auto start = std::chrono::steady_clock::now();
        plugin.processBlock (block, midi);
        const auto end = std::chrono::steady_clock::now();
        times.push_back (std::chrono::duration<double, std::micro> (end - start).count());

        for (int c = 0; c < processed.getNumChannels(); ++c)
            processed.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }

    BenchResult result;
    result.cpuSeconds = threadCpuSeconds() - cpuStart;
    // Follows the CPU reading, so the comparison is not charged to the plug-in.
    result.change = measureOutputChange (audio, processed, plugin.getLatencySamples());
    plugin.releaseResources();

    std::sort (times.begin(), times.end());
    result.blocks = numBlocks;
    // 100 blocks of 512 at 48000 Hz make about 1.07 s of audio, each block lasting about 10667 us.
    result.audioSeconds = (double)numBlocks * blockSize / sampleRate;
    result.blockMicroseconds = blockSize / sampleRate * 1.0e6;
    result.p50 = percentile (times, 0.5);
    result.p90 = percentile (times, 0.9);
    result.p99 = percentile (times, 0.99);
    result.maximum = times.empty() ? 0.0 : times.back();
    return result;
}

// Prepares the plug-in but never calls processBlock, so what is counted is the CPU time the
// process uses while this thread sleeps. 0.05 s spent over 2 s gives 2.5. The duration is a
// divisor and must be above zero.
double idleCpuPercent (juce::AudioProcessor& plugin, double sampleRate, int blockSize, double seconds)
{
    prepareForRender (plugin, sampleRate, blockSize);
    const auto before = processCpuSeconds();
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
    const auto spent = processCpuSeconds() - before;
    plugin.releaseResources();
    return 100.0 * spent / seconds;
}

juce::String formatBenchResult (const BenchResult& r)
{
    const auto us = [] (double value) { return juce::String (value, 1) + " us"; };
    juce::String text;
    text << "Realtime factor: " << juce::String (r.realtimeFactor(), 1) << "  ("
         << juce::String (r.cpuSeconds, 4) << " s of CPU time for " << juce::String (r.audioSeconds, 2)
         << " s of audio, " << r.blocks << " blocks)\n";
    // The block's own duration stands beside the times because a call that takes longer than that
    // cannot keep up in real time.
    text << "Block time:      p50 " << us (r.p50) << ", p90 " << us (r.p90) << ", p99 " << us (r.p99)
         << ", max " << us (r.maximum) << "  (one block lasts " << us (r.blockMicroseconds) << ")\n";
    text << formatOutputChange (r.change);
    return text;
}

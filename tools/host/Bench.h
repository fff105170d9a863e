#pragma once

#include "OutputChange.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** How fast a plug-in processes: CPU time of the processing thread over the
    audio's duration, and the spread of the time each block took. */
struct BenchResult
{
    double audioSeconds = 0.0;
    double cpuSeconds = 0.0;
    int blocks = 0;
    double blockMicroseconds = 0.0;                        // how long one block of audio lasts
    double p50 = 0.0, p90 = 0.0, p99 = 0.0, maximum = 0.0; // wall time per block, microseconds
    OutputChange change; // what the plug-in did to the audio of the measured blocks

    /** Seconds of audio processed per second of CPU time. */
    double realtimeFactor() const { return cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0; }
};

/** Processes the audio through the plug-in in blocks, as a host's audio
    thread would, after one block of warm-up, and compares what came out with
    what went in. The plug-in's buses must already match the audio's channel
    count. */
BenchResult benchmarkPlugin (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& audio,
                             double sampleRate, int blockSize);

juce::String formatBenchResult (const BenchResult& result);

/** The share of one core (in percent) that the process takes over `seconds`
    while the plug-in stays loaded and prepared but processes nothing, the
    host itself asleep: what the plug-in's own threads and timers cost. */
double idleCpuPercent (juce::AudioProcessor& plugin, double sampleRate, int blockSize, double seconds);

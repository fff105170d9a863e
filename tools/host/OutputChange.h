#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** How much a plug-in changed the audio it processed: the output against the
    input at the delay where the two come closest. A plug-in that passes its
    input through (at any delay) changes nothing, whatever it costs. */
struct OutputChange
{
    int delaySamples = 0;      // where the output comes closest to the input
    double differenceDb = 0.0; // energy of the output minus the delayed input, relative to the input's
    double levelDb = 0.0;      // energy of the output relative to the input's

    /** Below this difference (0.1 % of the input's amplitude) the output
        counts as the input itself. */
    static constexpr double unchangedBelowDb = -60.0;

    bool changesInput() const noexcept { return differenceDb >= unchangedBelowDb; }
};

/** Compares the second half of `output` with `input` delayed by whichever of
    0 to `maxDelay` samples (and `reportedLatency`) matches best. */
OutputChange measureOutputChange (const juce::AudioBuffer<float>& input,
                                  const juce::AudioBuffer<float>& output, int reportedLatency,
                                  int maxDelay = 8192);

juce::String formatOutputChange (const OutputChange& change);

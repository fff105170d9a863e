#pragma once

#include "RunLength.h"

#include <array>

/** The bitcrusher, the last stage before the output gain: word-length
    reduction with a sample-and-hold. At 0 % crush it leaves the signal alone;
    up to 50 % the word length falls from 16 to 4 bits (and the crushed signal
    fades in over the first 5 %); from 50 % on the hold grows from 1 to 16
    samples, fractional holds realised by an accumulating phase. A sample is
    taken when the phase is due, for every channel at once.
*/
class Bitcrusher
{
public:
    /** As constructed: the first sample is due and nothing is held. */
    void reset() noexcept { *this = {}; }

    /** A run of blended samples crushed by each sample's crush (fraction 0
        to 1) and times its output gain, into `channels` from `start`. */
    void crushRun (float* const* channels, int numChannels, int start, int length,
                   const float (*blended)[maxRunLength], const float* crush,
                   const float* outputGain) noexcept;

    /** The hold's phase through a run in which nothing is crushed. */
    void passIdleRun (int length) noexcept;

private:
    void follow (float crush) noexcept;

    float phase = 1.0f;
    std::array<float, maxRunChannels> held {}; // the last quantised value per channel

    // What the crush in force makes of the crusher.
    float crush = 0.0f;
    float levels = 32768.0f; // quantisation steps per unit
    float phaseStep = 1.0f;  // one over the hold length
    float mix = 0.0f;        // the crushed signal's share
};

#include "Bitcrusher.h"

#include "DecibelMath.h"

#include <algorithm>
#include <cmath>

void Bitcrusher::follow (float newCrush) noexcept
{
    // Worked out again only when the crush moved.
    if (newCrush == crush)
        return;

    crush = newCrush;
    levels = decibel_math::exp2 (16.0f - 12.0f * std::min (2.0f * crush, 1.0f) - 1.0f);
    phaseStep = 1.0f / (1.0f + 15.0f * std::max (2.0f * crush - 1.0f, 0.0f));
    mix = std::min (20.0f * crush, 1.0f);
}

void Bitcrusher::passIdleRun (int length) noexcept
{
    // While nothing is crushed the hold lasts one sample. The phase is then
    // a function of itself alone, so once a step leaves it unchanged (after
    // at most two steps) every further step does too.
    for (int k = 0; k < length; ++k)
    {
        const auto due = phase >= 1.0f;
        const auto next = (due ? phase - std::floor (phase) : phase) + 1.0f;

        if (next == phase)
            return;

        phase = next;
    }
}

void Bitcrusher::crushRun (float* const* channels, int numChannels, int start, int length,
                           const float (*blended)[maxRunLength], const float* crushes,
                           const float* outputGain) noexcept
{
    for (int k = 0; k < length; ++k)
    {
        follow (crushes[k]);
        const auto due = phase >= 1.0f;

        if (due)
            phase = phase - std::floor (phase);

        phase = phase + phaseStep;

        // With the crusher off a sample is due at every sample, so a held
        // sample made now would never be heard.
        const auto crushing = crushes[k] > 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            auto y = blended[c][k];

            if (crushing)
            {
                // Rounded to the nearest step, halves away from zero; the
                // range is not limited.
                if (due)
                    held[(size_t)c] = std::round (y * levels) / levels;

                y = y + (held[(size_t)c] - y) * mix;
            }

            channels[c][start + k] = y * outputGain[k];
        }
    }
}

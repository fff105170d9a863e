#pragma once

#include "RunLength.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

/** A setting moved linearly to its target over a fixed number of samples.

    A new target that is approximately equal to the current one (within the
    smallest normal float, or one float epsilon relative to the larger value)
    is ignored, so a value that arrives unchanged every block never restarts or
    shortens a ramp in progress. The check lives here rather than in the JUCE
    version we happen to build with, which differ on it.
*/
class SettingRamp
{
public:
    /** Sets the ramp length and jumps to the value, with nothing left to ramp. */
    void snapTo (float value, int rampLengthSamples) noexcept
    {
        smoothed.reset (rampLengthSamples);
        smoothed.setCurrentAndTargetValue (value);
        runHoldsTarget = false;
    }

    void setTarget (float target) noexcept
    {
        if (!isSameTarget (target, smoothed.getTargetValue()))
        {
            smoothed.setTargetValue (target);
            runHoldsTarget = false;
        }
    }

    /** Advances by one sample; on the last step the value is exactly the target. */
    float next() noexcept { return smoothed.getNextValue(); }

    /** The values of the next `length` samples, exactly as that many calls
        of `next` give them, into a run's worth of values that this ramp alone
        writes, run after run. While the ramp rests every value of the run
        holds its target, written once. */
    void fill (float (&run)[maxRunLength], int length) noexcept
    {
        if (!smoothed.isSmoothing())
        {
            if (!runHoldsTarget)
                std::fill (std::begin (run), std::end (run), smoothed.getTargetValue());

            runHoldsTarget = true;
            return;
        }

        runHoldsTarget = false;

        for (int k = 0; k < length; ++k)
            run[k] = smoothed.getNextValue();
    }

    /** Whether the ramp rests on this value. */
    bool restsAt (float value) const noexcept
    {
        return !smoothed.isSmoothing() && smoothed.getTargetValue() == value;
    }

    static bool isSameTarget (float a, float b) noexcept
    {
        if (!(std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min() ||
               difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothed;
    bool runHoldsTarget = false;
};

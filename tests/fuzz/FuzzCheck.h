#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

/** A fuzz target's own checks end the run as a sanitizer's findings do:
    libFuzzer keeps the input that failed. */
inline void check (bool condition)
{
    if (!condition)
        std::abort();
}

/** Every value finite and within the normalised range. */
inline void checkNormalised (const std::vector<double>& values)
{
    for (const auto value : values)
        check (std::isfinite (value) && value >= 0.0 && value <= 1.0);
}

#pragma once

/** The most samples the engine processes as one run: the crossover filters a
    run in one pass over its taps, and the band dynamics go through it in one
    pass per stage. */
inline constexpr int maxRunLength = 128;

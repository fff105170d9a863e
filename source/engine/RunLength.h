#pragma once

/** The most samples the engine processes as one run: the crossover filters a
    run in one pass over its taps (a piece of its lanes at a time), and the
    band dynamics go through it in one pipeline. */
inline constexpr int maxRunLength = 128;

/** The most channels the engine processes; a buffer's further channels are
    left alone. */
inline constexpr int maxRunChannels = 2;

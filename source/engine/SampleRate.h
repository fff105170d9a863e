#pragma once

/** The rate the engine runs at for a rate a host announced. A rate that is not
    a number, negative or absurdly high would make the ramp and glide lengths
    undefined, so the engine falls back to 44.1 kHz; anything that shows the
    engine's filters must design them for the same rate. */
inline double usableSampleRate (double announcedRate) noexcept
{
    return (announcedRate >= 0.0 && announcedRate <= 1.0e7) ? announcedRate : 44100.0;
}

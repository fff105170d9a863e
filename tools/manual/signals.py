"""Test signals and what is measured of them."""

import numpy as np

RATE = 48000


def decibels(amplitude):
    return 20.0 * np.log10(np.maximum(amplitude, 1e-12))


def stepped_sine(frequency, levels_db, step_seconds, fade_seconds=0.0, rate=RATE):
    """A sine whose peak level (dBFS) steps through the levels, each held for
    step_seconds, its phase running on across the steps; each change of
    level, if fade_seconds is given, a raised-cosine fade of that length."""
    step = int(round(step_seconds * rate))
    levels = 10.0 ** (np.asarray(levels_db, dtype=float) / 20.0)
    amplitude = np.repeat(levels, step)
    fade = int(round(fade_seconds * rate))
    shape = 0.5 - 0.5 * np.cos(np.pi * np.arange(fade) / max(fade, 1))
    for k in range(1, len(levels) if fade else 0):
        if levels[k] != levels[k - 1]:
            amplitude[k * step:k * step + fade] = levels[k - 1] + (levels[k] - levels[k - 1]) * shape
    return amplitude * np.sin(2.0 * np.pi * frequency * np.arange(len(amplitude)) / rate)


def sine_level(samples):
    """The peak level (dBFS) of the sine that has these samples' RMS level."""
    return float(decibels(np.sqrt(2.0 * np.mean(np.square(samples)))))


def held_levels(output, step_count, step_seconds, measured_seconds, rate=RATE, start=0):
    """The sine level over the last measured_seconds of each step, once the
    plug-in has settled on it."""
    step, measured = int(round(step_seconds * rate)), int(round(measured_seconds * rate))
    return [sine_level(output[start + (k + 1) * step - measured:start + (k + 1) * step]) for k in range(step_count)]


def sine_amplitude(samples, period):
    """The amplitude of the samples' sine of the given period (in samples),
    over the whole period up to each sample: the level at that one
    frequency, blind to anything else the signal holds."""
    turns = np.exp(-2j * np.pi * np.arange(len(samples)) / period)
    running = np.concatenate(([0.0], np.cumsum(samples * turns)))
    means = np.abs(running[period:] - running[:-period]) * 2.0 / period
    return np.concatenate((np.full(period - 1, means[0]), means))

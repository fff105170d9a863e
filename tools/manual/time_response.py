"""How fast each character grabs and lets go: the mid band's gain over time
when its level steps up from below the upward threshold to above the
downward one, and back down.

Each step is a 5 ms fade, as the start of a drum hit is: a sudden jump of a
sine's level spreads it over every frequency, into the low and high bands,
whose own gains would then blur the mid band's for a few milliseconds. For
the same reason the gain is measured at the sine's own frequency only."""

import numpy as np

import signals
from static_curves import CHARACTERS
from tables import Table

PERIOD = 56  # samples: the mid band's sine, 857 Hz at 48 kHz
QUIET, LOUD = -50.0, -6.0  # dBFS
BEFORE, LOUD_SECONDS, AFTER = 1.5, 1.0, 1.5
FADE_SECONDS = 0.005
# One value per millisecond, from shortly before the step up.
TIMES = np.arange(-100, int((LOUD_SECONDS + AFTER) * 1000))
NAME = "time-response"

TOLERANCE = 0.05  # dB
DECIMALS = 2


def gain_over_time(plugin, signal, unchanged, character):
    """The band's gain (dB, one value per millisecond from SHOWN_FROM_MS)
    against the time since the level stepped up: the output over the
    output with the compression off, whose crossover smears each step over
    the same few milliseconds."""
    output = plugin.render(signal, signals.RATE, {"mode": character, "amount": 100})
    gain = signals.decibels(signals.sine_amplitude(output, PERIOD) / signals.sine_amplitude(unchanged, PERIOD))
    step_up = int(BEFORE * signals.RATE)
    return gain[step_up + TIMES * signals.RATE // 1000]


def measure(context):
    levels = [QUIET] * int(BEFORE * 10) + [LOUD] * int(LOUD_SECONDS * 10) + [QUIET] * int(AFTER * 10)
    signal = signals.stepped_sine(signals.RATE / PERIOD, levels, 0.1, FADE_SECONDS)
    unchanged = context.plugin.render(signal, signals.RATE, {"amount": 100, "up": 0, "down": 0})
    curves = [gain_over_time(context.plugin, signal, unchanged, character) for character in CHARACTERS]
    rows = [[float(t)] + [curve[i] for curve in curves] for i, t in enumerate(TIMES)]
    columns = ["time_ms"] + list(CHARACTERS)
    return {NAME: Table(columns, rows, {c: DECIMALS for c in columns})}


def draw(tables, folder, context=None):
    import plotting
    table = tables[NAME]
    times = np.array(table.column("time_ms"))
    for ending, figure, axes in plotting.both_layouts(2, width=9.6, height=3.7, sharey=True):
        windows = ((axes[0], 0, 400, f"level steps up, {QUIET:.0f} to {LOUD:.0f} dBFS in 5 ms"),
                   (axes[1], LOUD_SECONDS * 1000, 1400, f"and back down, {LOUD:.0f} to {QUIET:.0f} dBFS"))
        for ax, start, length, title in windows:
            shown = (times >= start - 20) & (times <= start + length)
            for character in CHARACTERS:
                ax.plot(times[shown] - start, np.array(table.column(character))[shown], label=character,
                        color=plotting.CHARACTER_COLOURS[character])
            ax.axvline(0, color=plotting.INK, linewidth=0.8, linestyle=(0, (2, 2)))
            ax.set_xlim(-20, length)
            ax.set_title(title)
            ax.set_xlabel("time after the step, ms")
            if ax is axes[0] or ending:
                ax.set_ylabel("gain of the mid band, dB")
        axes[0].legend(loc="upper right")
        figure.suptitle("Attack and release: the mid band's gain (amount 100 %)", x=0.01, ha="left")
        plotting.save(figure, folder, NAME + ending)

"""How hard each character squeezes: a band's steady output level against
its input level, for steady sines in the middle of each band, at the
default crossovers."""

import numpy as np

import signals
from tables import Table

CHARACTERS = ("SMOOTH", "PUNCH", "DESTROY")
# The middle of each band on a logarithmic axis, at the default crossovers
# (120 Hz and 6.2 kHz, within 20 Hz to 20 kHz); the mid band's a whole
# number of samples per period.
BANDS = (("low", 50.0), ("mid", signals.RATE / 56), ("high", 11000.0))
LEVELS = np.arange(-80.0, 0.5, 2.0)
# Long enough for the slowest release (250 ms) to settle, and measured at the end.
HOLD_SECONDS, MEASURED_SECONDS = 1.0, 0.25

# Every curve at amount 100 %: what the compression itself does.
VARIANTS = (
    ("up_100_down_100", "up and down 100 %", {"up": 100, "down": 100}),
    ("up_0", "up 0 %", {"up": 0, "down": 100}),
    ("up_200", "up 200 %", {"up": 200, "down": 100}),
    ("down_0", "down 0 %", {"up": 100, "down": 0}),
    ("down_200", "down 200 %", {"up": 100, "down": 200}),
)

TOLERANCE = 0.05  # dB
DECIMALS = 2


def steady_output(plugin, frequencies, settings):
    """For each frequency, the output level at each of LEVELS, the bands
    measured one after the other in one render."""
    signal = np.concatenate([signals.stepped_sine(f, LEVELS, HOLD_SECONDS) for f in frequencies])
    output = plugin.render(signal, signals.RATE, settings)
    per_band = len(signal) // len(frequencies)
    return [signals.held_levels(output, len(LEVELS), HOLD_SECONDS, MEASURED_SECONDS, start=b * per_band)
            for b in range(len(frequencies))]


def name_of(character):
    return "static-" + character.lower()


def measure(context):
    tables = {}
    for character in CHARACTERS:
        curves = [steady_output(context.plugin, [f for _, f in BANDS], dict(settings, mode=character, amount=100))
                  for _, _, settings in VARIANTS]
        rows = [[band, level] + [curves[v][b][k] for v in range(len(VARIANTS))]
                for b, (band, _) in enumerate(BANDS) for k, level in enumerate(LEVELS)]
        columns = ["band", "input_dBFS"] + [key for key, _, _ in VARIANTS]
        tables[name_of(character)] = Table(columns, rows, {c: DECIMALS for c in columns[1:]})
    return tables


def draw(tables, folder, context=None):
    import plotting
    for character in CHARACTERS:
        table = tables[name_of(character)]
        for ending, figure, axes in plotting.both_layouts(len(BANDS), width=9.6, height=3.7, sharey=True):
            for ax, (band, frequency) in zip(axes, BANDS):
                rows = table.where(band=band)
                x = [row[1] for row in rows]
                ax.plot(x, x, color=plotting.GRID, linewidth=1.0, linestyle=(0, (1, 2)), label="unchanged")
                for v, (key, label, _) in enumerate(VARIANTS):
                    ax.plot(x, [row[2 + v] for row in rows], label=label, **plotting.variant_style(v))
                ax.set_title(f"{band} band, {plotting.hertz(frequency)}")
                ax.set_xlim(-80, 0)
                ax.set_ylim(-80, 6)
                ax.set_xticks(range(-80, 1, 20))
                ax.set_xlabel("input level, dBFS")
                if ax is axes[0] or ending:
                    ax.set_ylabel("output level, dBFS")
            axes[0].legend(loc="upper left", fontsize=8)
            figure.suptitle(f"{character}: output against input level (amount 100 %)", x=0.01, ha="left")
            plotting.save(figure, folder, name_of(character) + ending)

"""The manual's look for plots: the panel's ink on paper, one colour per band
and per character, and SVG files that come out the same every time."""

import os

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402

INK = "#10150d"
GRID = "#9aa58a"
BAND_COLOURS = {"low": "#b5612c", "mid": "#4c7a3a", "high": "#2f5d8a"}
CHARACTER_COLOURS = {"SMOOTH": "#4c7a3a", "PUNCH": "#d07a2d", "DESTROY": "#a3262a"}
VARIANT_COLOURS = ("#10150d", "#2f5d8a", "#2f5d8a", "#b5612c", "#b5612c")
VARIANT_DASHES = ("-", (0, (5, 2)), "-", (0, (5, 2)), "-")

plt.rcParams.update({
    "svg.hashsalt": "grux-manual",  # the same element ids in every run
    "svg.fonttype": "path",  # text as shapes: no font needed to read it
    "font.family": "DejaVu Sans",
    "font.size": 10,
    "axes.edgecolor": INK,
    "axes.labelcolor": INK,
    "axes.titlesize": 10,
    "axes.grid": True,
    "grid.color": GRID,
    "grid.linewidth": 0.5,
    "grid.alpha": 0.6,
    "xtick.color": INK,
    "ytick.color": INK,
    "text.color": INK,
    "legend.frameon": False,
    "lines.linewidth": 1.6,
})


def panels(rows, columns, width, height, **options):
    figure, axes = plt.subplots(rows, columns, figsize=(width, height), squeeze=False, **options)
    return figure, [ax for line in axes for ax in line]


# Figures of panels side by side come a second time with the panels one
# above the other, named with this ending, which the page shows instead on a
# narrow screen.
NARROW = "-narrow"


def both_layouts(count, width, height, **options):
    """(name ending, figure, axes): the panels side by side, then stacked."""
    yield ("",) + panels(1, count, width=width, height=height, **options)
    yield (NARROW,) + panels(count, 1, width=4.8, height=0.82 * height * count + 0.4, **options)


def variant_style(index):
    return {"color": VARIANT_COLOURS[index], "linestyle": VARIANT_DASHES[index],
            "linewidth": 2.0 if index == 0 else 1.4}


def hertz(frequency):
    return f"{frequency / 1000:.3g} kHz" if frequency >= 1000 else f"{frequency:.0f} Hz"


def frequency_axis(ax, low=20, high=20000):
    ax.set_xscale("log")
    ax.set_xlim(low, high)
    ticks = [t for t in (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000) if low <= t <= high]
    ax.set_xticks(ticks)
    ax.set_xticklabels([hertz(t).replace(" kHz", "k").replace(" Hz", "") for t in ticks])
    ax.minorticks_off()
    ax.set_xlabel("frequency, Hz")


def save(figure, folder, name):
    figure.tight_layout()
    figure.savefig(os.path.join(folder, name + ".svg"), metadata={"Date": None, "Creator": None})
    plt.close(figure)

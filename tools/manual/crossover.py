"""Where the bands split: the three bands' magnitude responses at the
lowest, the default and the highest crossovers, at 44.1, 48 and 96 kHz,
measured from impulse responses, one band raised at a time."""

import numpy as np

from tables import Table

RATES = (44100, 48000, 96000)
SETTINGS = (("lowest", 40, 1500), ("default", 120, 6200), ("highest", 1000, 12000))
BANDS = ("low", "mid", "high")
GAIN_DB = 12.0  # the raised band's gain: the rest of the output is the dry signal
FREQUENCIES = np.geomspace(20.0, 20000.0, 241)
FLOOR_DB = -100.0
HALF_LENGTH = 256  # the filters' 513 taps, centred
NAME_OF = {name: "crossover-" + name for name, _, _ in SETTINGS}
POINTS = "crossover-points"

TOLERANCE_DB = 0.05
DECIMALS = 2


def band_impulse_responses(plugin, rate, low, high):
    """Each band's impulse response (513 samples, centred) at the crossovers."""
    impulse = np.zeros(4096)
    at = 2048
    impulse[at] = 1.0
    responses = {}
    for band in BANDS:
        settings = {"amount": 100, "up": 0, "down": 0, "lowCrossover": low, "highCrossover": high,
                    band + "Gain": GAIN_DB}
        output = plugin.render(impulse, rate, settings)
        raised = (output - impulse) / (10.0 ** (GAIN_DB / 20.0) - 1.0)
        responses[band] = raised[at - HALF_LENGTH:at + HALF_LENGTH + 1]
    return responses


def magnitude(response, frequencies, rate):
    taps = np.arange(-HALF_LENGTH, HALF_LENGTH + 1)
    return np.abs(np.exp(-2j * np.pi * np.outer(frequencies, taps) / rate) @ response)


def crossing(lower, upper, rate, start, stop):
    """The frequency between start and stop where the lower band's response
    falls to the upper band's: where the bands really split."""
    grid = np.geomspace(start, min(stop, 0.49 * rate), 4000)
    difference = magnitude(lower, grid, rate) - magnitude(upper, grid, rate)
    index = int(np.argmax(difference < 0))
    a, b = grid[index - 1], grid[index]
    da, db = difference[index - 1], difference[index]
    return float(a + (b - a) * da / (da - db))


def measure(context):
    tables, points = {}, []
    for name, low, high in SETTINGS:
        columns, curves = ["frequency_Hz"], []
        for rate in RATES:
            responses = band_impulse_responses(context.plugin, rate, low, high)
            for band in BANDS:
                columns.append(f"{band}_{rate}")
                curves.append(np.maximum(20 * np.log10(magnitude(responses[band], FREQUENCIES, rate) + 1e-12),
                                         FLOOR_DB))
            points.append([name, str(rate), "low", float(low),
                           crossing(responses["low"], responses["mid"], rate, 20.0, 5000.0)])
            points.append([name, str(rate), "high", float(high),
                           crossing(responses["mid"], responses["high"], rate, 800.0, 22000.0)])
        rows = [[f] + [curve[i] for curve in curves] for i, f in enumerate(FREQUENCIES)]
        tables[NAME_OF[name]] = Table(columns, rows, {c: DECIMALS for c in columns})
    tables[POINTS] = Table(["setting", "rate_Hz", "crossover", "set_Hz", "measured_Hz"], points,
                           {"set_Hz": 0, "measured_Hz": 0})
    return tables


def tolerance(name):
    if name == POINTS:
        return {"measured_Hz": 0.5}
    return {"frequency_Hz": 0.01, "*": TOLERANCE_DB}


def draw(tables, folder, context=None):
    import plotting
    from matplotlib.lines import Line2D
    dashes = {44100: "-", 48000: (0, (4, 2)), 96000: (0, (1, 1.5))}
    for name, low, high in SETTINGS:
        table = tables[NAME_OF[name]]
        frequencies = table.column("frequency_Hz")
        figure, axes = plotting.panels(1, 1, width=7.2, height=3.9)
        ax = axes[0]
        for rate in RATES:
            for band in BANDS:
                ax.plot(frequencies, table.column(f"{band}_{rate}"), color=plotting.BAND_COLOURS[band],
                        linestyle=dashes[rate], linewidth=1.5)
        for frequency in (low, high):
            ax.axvline(frequency, color=plotting.INK, linewidth=0.8)
            ax.annotate(f"set: {plotting.hertz(frequency)}", (frequency, 2.0), fontsize=8, ha="center")
        plotting.frequency_axis(ax)
        ax.set_ylim(-48, 5)
        ax.set_ylabel("band level, dB")
        ax.set_title(f"{name.capitalize()} crossovers: {plotting.hertz(low)} and {plotting.hertz(high)}")
        bands = [Line2D([], [], color=plotting.BAND_COLOURS[band], label=f"{band} band") for band in BANDS]
        rates = [Line2D([], [], color=plotting.INK, linestyle=dashes[rate], label=f"at {rate / 1000:g} kHz")
                 for rate in RATES]
        ax.legend(handles=bands + rates, loc="upper center", bbox_to_anchor=(0.5, -0.2), ncol=6, fontsize=8,
                  handlelength=2.5, columnspacing=1.2)
        plotting.save(figure, folder, NAME_OF[name])

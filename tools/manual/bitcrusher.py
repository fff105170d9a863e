"""The bitcrusher at 0, 50 and 100 % on a sine: fewer steps up to 50 %,
then each step held longer, and what that adds to the spectrum. Amount is
at 0 %, so the compression adds nothing and the crusher works on the
delayed dry sine."""

import numpy as np

import signals
from tables import Table

SETTINGS = (0, 50, 100)
FREQUENCY, LEVEL = 220.0, -6.0  # Hz, dBFS
SECONDS = 2.0
SHOWN_MS = 10.0
# One second exactly holds whole periods of the sine and of every hold
# pattern, so its spectrum has lines and no leakage.
BAND_HZ = 20  # the spectrum's lines gathered into bands, the loudest kept
FLOOR_DB = -120.0
WAVEFORM, SPECTRUM = "bitcrusher-waveform", "bitcrusher-spectrum"

TOLERANCE = {WAVEFORM: 2e-5, SPECTRUM: 0.05}
DECIMALS = {WAVEFORM: 5, SPECTRUM: 2}


def measure(context):
    rate = signals.RATE
    sine = signals.stepped_sine(FREQUENCY, [LEVEL], SECONDS)
    outputs = [context.plugin.render(sine, rate, {"amount": 0, "bitcrush": c}) for c in SETTINGS]
    second = slice(rate, 2 * rate)

    shown = int(SHOWN_MS * rate / 1000)
    waveform = [[1000.0 * i / rate, sine[rate + i]] + [out[rate + i] for out in outputs] for i in range(shown + 1)]
    spectra = []
    for out in outputs:
        lines = np.abs(np.fft.rfft(out[second])) * 2.0 / rate  # one line per hertz
        loudest = lines[:rate // 2].reshape(-1, BAND_HZ).max(axis=1)
        spectra.append(np.maximum(signals.decibels(loudest), FLOOR_DB))
    spectrum = [[float(BAND_HZ * i)] + [s[i] for s in spectra] for i in range(len(spectra[0]))]

    crushed = [f"bitcrush_{c}" for c in SETTINGS]
    return {
        WAVEFORM: Table(["time_ms", "input"] + crushed, waveform,
                        {c: DECIMALS[WAVEFORM] for c in ["time_ms", "input"] + crushed}),
        SPECTRUM: Table(["from_Hz"] + crushed, spectrum, {c: DECIMALS[SPECTRUM] for c in ["from_Hz"] + crushed}),
    }


def tolerance(name):
    return TOLERANCE[name]


def draw(tables, folder, context=None):
    import plotting
    colours = ("#10150d", "#d07a2d", "#a3262a")
    waveform = tables[WAVEFORM]
    figure, axes = plotting.panels(1, 1, width=7.2, height=3.6)
    ax = axes[0]
    times = waveform.column("time_ms")
    for c, colour in zip(SETTINGS, colours):
        ax.step(times, waveform.column(f"bitcrush_{c}"), where="post", color=colour, label=f"bitcrush {c} %",
                linewidth=1.6 if c else 2.4)
    ax.set_xlim(0, SHOWN_MS)
    ax.set_xlabel("time, ms")
    ax.set_ylabel("sample value")
    ax.set_title(f"A {FREQUENCY:.0f} Hz sine at {LEVEL:.0f} dBFS, 48 kHz, amount 0 %")
    ax.legend(loc="upper right", fontsize=8)
    plotting.save(figure, folder, WAVEFORM)

    spectrum = tables[SPECTRUM]
    figure, axes = plotting.panels(len(SETTINGS), 1, width=7.2, height=6.0, sharex=True)
    frequencies = np.array(spectrum.column("from_Hz")) + BAND_HZ / 2
    for ax, c, colour in zip(axes, SETTINGS, colours):
        levels = spectrum.column(f"bitcrush_{c}")
        ax.fill_between(frequencies, FLOOR_DB, levels, step="mid", color=colour, linewidth=0)
        ax.set_ylim(FLOOR_DB, 0)
        ax.set_yticks(range(-120, 1, 40))
        ax.set_ylabel("dBFS")
        ax.set_title(f"bitcrush {c} %", fontsize=9, loc="left")
    plotting.frequency_axis(axes[-1], 20, 24000)
    plotting.save(figure, folder, SPECTRUM)

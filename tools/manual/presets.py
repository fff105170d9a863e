"""What each factory preset does to the material it is meant for: its
level, crest factor and loud-quiet range before and after, measured as the
README's table of the presets is (tools/presets/measure_presets.py makes
the material and measures)."""

import os
import sys

from tables import Table

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "presets"))
import measure_presets  # noqa: E402
from wavfiles import read_stereo_wav  # noqa: E402

NAME = "preset-effects"
MEASURES = (("level", "level, dBFS RMS"), ("crest", "crest factor, dB"), ("range", "loud–quiet range, dB"))

TOLERANCE = 0.05  # dB
DECIMALS = 3


def measure(context):
    work = os.path.join(context.work, "presets")
    os.makedirs(work, exist_ok=True)
    material = measure_presets.make_material(work)
    before = {name: measure_presets.measure(*read_stereo_wav(path), measure_presets.FRAMES)
              for name, path in material.items()}
    rows = []
    for name, _, _ in measure_presets.read_table(context.preset_table):
        preset = os.path.join(context.preset_folder, name + ".vstpreset")
        own = measure_presets.MATERIAL_OF[name]
        change = measure_presets.changes(context.grux_host, preset, material[own], work, before[own])
        on_mix = change if own == "mix" else measure_presets.changes(context.grux_host, preset, material["mix"],
                                                                     work, before["mix"])
        row = [name, own]
        for key, _ in MEASURES:
            row += [before[own][key], before[own][key] + change[key], change[key]]
        rows.append(row + [change["peak"]] + [on_mix[key] for key, _ in MEASURES])
    columns = ["preset", "material"]
    for key, _ in MEASURES:
        columns += [f"{key}_before", f"{key}_after", f"{key}_change"]
    columns += ["peak_after"] + [f"mix_{key}_change" for key, _ in MEASURES]
    return {NAME: Table(columns, rows, {c: DECIMALS for c in columns[2:]})}


def draw(tables, folder, context=None):
    import plotting
    table = tables[NAME]
    names = [f"{p} ({m})" for p, m in zip(table.column("preset"), table.column("material"))]
    figure, axes = plotting.panels(len(MEASURES), 1, width=7.2, height=11.0)
    rows = range(len(names))
    for ax, (key, title) in zip(axes, MEASURES):
        before, after = table.column(f"{key}_before"), table.column(f"{key}_after")
        for row, a, b in zip(rows, before, after):
            ax.annotate("", (b, row), (a, row), arrowprops={"arrowstyle": "-|>", "color": plotting.INK,
                                                            "linewidth": 1.2, "shrinkA": 3, "shrinkB": 3})
        ax.plot(before, rows, "o", markerfacecolor="white", markeredgecolor=plotting.INK, label="before")
        ax.plot(after, rows, "o", color="#d07a2d", markeredgecolor=plotting.INK, label="after")
        ax.set_yticks(list(rows))
        ax.set_yticklabels(names, fontsize=8)
        ax.invert_yaxis()
        ax.set_title(title, loc="left")
        low, high = min(before + after), max(before + after)
        ax.set_xlim(low - 1.5, high + 1.5)
    figure.legend(*axes[0].get_legend_handles_labels(), loc="upper right", ncol=2, fontsize=9)
    figure.suptitle("Each preset on its material", x=0.01, ha="left")
    plotting.save(figure, folder, NAME)

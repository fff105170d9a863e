"""The parts of the manual's page that are made from numbers: tables
between `<!-- generated: NAME -->` and `<!-- end of generated: NAME -->`,
filled from the figures' tables and the presets' table. (The version it
names is version.py's.)"""

import html
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "presets"))
import measure_presets  # noqa: E402

REGION = re.compile(r"(<!-- generated: ([\w-]+) -->\n)(.*?)(<!-- end of generated: \2 -->)", re.S)


UNIT = re.compile(r" (%|dBFS|dB|kHz|Hz|ms)(?!\w)")


def cell(text):
    """A cell's text, a number kept on one line with its unit."""
    return html.escape(UNIT.sub("\u00a0\\1", text))


def html_table(readme_table, header, rows, caption=None, kind=None):
    """A table; readme_table names the README's table that gives the same
    numbers (its first header cells), which the manual's check compares;
    kind, a class for the page's style."""
    mirrored = f' data-readme="{html.escape(readme_table)}"' if readme_table else ""
    styled = f' class="{kind}"' if kind else ""
    lines = [f'<div class="table"><table{mirrored}{styled}>']
    if caption:
        lines.append(f"<caption>{html.escape(caption)}</caption>")
    lines.append("<thead><tr>" + "".join(f'<th scope="col">{html.escape(h)}</th>' for h in header) + "</tr></thead>")
    lines.append("<tbody>")
    for row in rows:
        cells = [f'<th scope="row">{cell(row[0])}</th>'] + [f"<td>{cell(c)}</td>" for c in row[1:]]
        lines.append("<tr>" + "".join(cells) + "</tr>")
    lines.append("</tbody></table></div>")
    return "\n".join(lines) + "\n"


def preset_settings(preset_table):
    rows = [[name, purpose, v["mode"].upper(), f"{v['amount']} %", f"{v['up']} / {v['down']} %",
             f"{v['lowGain']} / {v['midGain']} / {v['highGain']} dB",
             f"{v['lowCrossover']} Hz, {v['highCrossover']} Hz", f"{v['bitcrush']} %", f"{v['output']} dB"]
            for name, purpose, v in measure_presets.read_table(preset_table)]
    header = ["preset", "what it is for", "mode", "amount", "up / down", "gains low / mid / high", "crossovers",
              "bitcrush", "output"]
    return html_table("preset | what it is for", header, rows, kind="described")


def preset_effects(table):
    signed = measure_presets.signed
    rows = []
    for row in table.rows:
        v = dict(zip(table.columns, row))
        rows.append([v["preset"], v["material"], f"{signed(v['level_change'])} dB", f"{signed(v['crest_change'])} dB",
                     f"{signed(v['range_change'])} dB", f"{v['peak_after']:.1f} dBFS",
                     f"{signed(v['mix_level_change'])}, {signed(v['mix_crest_change'])}, "
                     f"{signed(v['mix_range_change'])} dB"])
    header = ["preset", "measured on", "level", "crest", "loud–quiet range", "peak after",
              "on the mix: level, crest, range"]
    return html_table("preset | measured on", header, rows)


def crossover_points(table):
    def hertz(value):
        return f"{value / 1000:.2f} kHz" if value >= 1000 else f"{value:.0f} Hz"

    rates = sorted({int(r) for r in table.column("rate_Hz")})
    rows = []
    for setting in ("lowest", "default", "highest"):
        for crossover in ("low", "high"):
            found = table.where(setting=setting, crossover=crossover)
            rows.append([f"{crossover}, set to {hertz(found[0][3])}"]
                        + [hertz(row[4]) for row in sorted(found, key=lambda r: int(r[1]))])
    return html_table(None, ["crossover"] + [f"at {r / 1000:g} kHz" for r in rates], rows)


def regions(tables, preset_table):
    return {
        "preset-settings": preset_settings(preset_table),
        "preset-effects": preset_effects(tables["preset-effects"]),
        "crossover-points": crossover_points(tables["crossover-points"]),
    }


def filled(text, made):
    """The page with each generated region replaced; a region the page lacks
    is an error."""
    missing = set(made) - {m.group(2) for m in REGION.finditer(text)}
    if missing:
        raise ValueError("the page has no generated region " + ", ".join(sorted(missing)))
    return REGION.sub(lambda m: m.group(1) + made.get(m.group(2), m.group(3)) + m.group(4), text)

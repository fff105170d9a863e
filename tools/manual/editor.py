"""The editor at its smallest and its largest window, rendered by
grux-snapshot, with numbered callouts on its controls. The callouts'
numbers are the ones the manual's text uses; their places come from where
the editor puts each control."""

import csv
import os
import subprocess

import numpy as np

from tables import Table

WIDTHS = (405, 990)
BAND_GAINS = ("Low band gain", "Mid band gain", "High band gain")
# Each callout: the controls it points at, by the names a screen reader
# reads and, for a name two controls share, which of them in Tab order (a
# band gain's bar comes before its fader), and the side it sits on.
CALLOUTS = (
    (1, "UP bar", [("Upward compression", 0)], "left"),
    (2, "DOWN bar", [("Downward compression", 0)], "left"),
    (3, "L, M, H bars", [(name, 0) for name in BAND_GAINS], "left"),
    (4, "crossover display", [("Low crossover", 0), ("High crossover", 0)], "right"),
    (5, "AMOUNT knob", [("Amount", 0)], "left"),
    (6, "BITCRUSH knob", [("Bitcrush", 0)], "left"),
    (7, "OUTPUT knob", [("Output", 0)], "left"),
    (8, "L, M, H faders", [(name, 1) for name in BAND_GAINS], "left"),
    (9, "mode keys", [("SMOOTH", 0), ("PUNCH", 0), ("DESTROY", 0)], "left"),
)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
FILL, OUTLINE = (236, 148, 69), (16, 21, 13)

TOLERANCE = 0
# The drawn picture may differ from the committed one only as little as the
# same drawing on another machine does: a few edge pixels.
CHANGED_PIXELS_ALLOWED = 0.002
CHANGED_BY = 24


def name_of(width):
    return f"editor-{width}"


def read_places(path):
    with open(path, newline="") as file:
        return [(row["title"], int(row["x"]), int(row["y"]), int(row["width"]), int(row["height"]))
                for row in csv.DictReader(file)]


def callout_places(places, width):
    """Each callout's controls' box and the centre of its marker."""
    radius = marker_radius(width)
    rows = []
    for number, label, controls, side in CALLOUTS:
        boxes = [[p for p in places if p[0] == title][which] for title, which in controls]
        left, top = min(b[1] for b in boxes), min(b[2] for b in boxes)
        right, bottom = max(b[1] + b[3] for b in boxes), max(b[2] + b[4] for b in boxes)
        gap = max(2, radius // 3)
        x = left - radius - gap if side == "left" else right + radius + gap
        rows.append([str(number), label, left, top, right - left, bottom - top, x, (top + bottom) // 2])
    return rows


def marker_radius(width):
    return round(9 * width / WIDTHS[0])


def measure(context):
    tables = {}
    for width in WIDTHS:
        picture = os.path.join(context.work, f"snapshot-{width}.png")
        places = os.path.join(context.work, f"snapshot-{width}.csv")
        subprocess.run([context.grux_snapshot, "--width", str(width), "--controls", places, picture],
                       check=True, stdout=subprocess.DEVNULL)
        columns = ["callout", "label", "x", "y", "width", "height", "marker_x", "marker_y"]
        tables[name_of(width)] = Table(columns, callout_places(read_places(places), width),
                                       {c: 0 for c in columns[2:]})
        context.snapshots[width] = picture
    return tables


def tolerance(name):
    return TOLERANCE


def annotated(snapshot, table, width):
    from PIL import Image, ImageDraw, ImageFont
    image = Image.open(snapshot).convert("RGB")
    draw = ImageDraw.Draw(image)
    radius = marker_radius(width)
    font = ImageFont.truetype(FONT, round(1.25 * radius))
    for row in table.rows:
        x, y = int(row[6]), int(row[7])
        draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=FILL, outline=OUTLINE,
                     width=max(1, radius // 6))
        draw.text((x, y), row[0], fill=OUTLINE, font=font, anchor="mm")
    return image


def draw(tables, folder, context):
    for width in WIDTHS:
        annotated(context.snapshots[width], tables[name_of(width)], width).save(
            os.path.join(folder, name_of(width) + ".png"), optimize=True)


def changed_share(committed, drawn):
    """The share of pixels that differ visibly between two pictures."""
    from PIL import Image
    a = np.asarray(Image.open(committed).convert("RGB"), dtype=int)
    b = np.asarray(drawn.convert("RGB"), dtype=int)
    if a.shape != b.shape:
        return 1.0
    return float(np.mean(np.abs(a - b).max(axis=2) > CHANGED_BY))

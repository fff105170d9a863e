#!/usr/bin/env python3
"""What the Ardour script checks in Ardour's own words: the values its
controls hold and the points of its automation lanes (as session.lua's
"show" step prints them), and stretches of exported audio.

  check.py values  SHOW-LOG INFO FORMAT [ID=VALUE...]
      Ardour's controls hold the values set (ID=VALUE) and every other
      parameter its default.
  check.py touched SHOW-LOG INFO FORMAT [ID=VALUE...]
      ...and every lane is in Touch mode, its points at those values.
  check.py written SHOW-LOG INFO FORMAT ID INITIAL
      The lane of ID was written in a pass and now plays (Play mode), moving
      from INITIAL to another value. Prints where the move starts and where
      it has ended (frames of the export) and the final value in the
      parameter's own units.
  check.py same WAV-A WAV-B FROM TO
      Frames FROM to TO of two WAV files of 32-bit floats are the same.

INFO is what `grux-host info` prints for the VST3: each parameter's name,
range, default and default normalised. FORMAT is VST3 (Ardour's controls
hold normalised values) or LV2 (the parameters' own units). Each command
prints one line saying what it found and exits 1 when the check fails.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from wavfiles import read_float_wav  # noqa: E402

TOUCH, PLAY = 2, 4  # ARDOUR.AutoState


def parameters(info_path):
    """Name -> (minimum, maximum, steps or None, default text, default normalised)."""
    row = re.compile(r"^\s+\d+\s+\d+\s+(.+?)\s{2,}(\S+) \.\. (\S+)(?: \S+)?(?: \((\d+) steps\))?\s{2,}"
                     r"(.+?)\s{2,}([0-9.]+)\s*(\(bypass\))?$")
    found = {}
    for line in open(info_path):
        match = row.match(line.rstrip("\n"))
        if match and not match.group(7):
            name, low, high, steps, default, normalised = match.group(1, 2, 3, 4, 5, 6)
            numeric = lambda text: float(text) if re.fullmatch(r"-?[0-9.]+", text) else None
            found[name] = (numeric(low), numeric(high), int(steps) if steps else None, default,
                           float(normalised))
    return found


def default_value(facts, fmt):
    low, high, steps, text, normalised = facts
    if fmt == "VST3":
        return normalised
    if steps:
        return float(round(normalised * (steps - 1)))
    return float(text.split()[0])


def to_units(facts, fmt, value):
    """A control's value in the parameter's own units (VST3: linear ranges only)."""
    low, high = facts[0], facts[1]
    return value if fmt == "LV2" else low + value * (high - low)


def shown(log_path):
    """What the "show" step printed: start, values by ID (with names), lanes by ID."""
    start, values, names, lanes = None, {}, {}, {}
    for line in open(log_path):
        words = line.split()
        if words[:1] == ["start"]:
            start = int(words[1])
        elif words[:1] == ["value"]:
            values[words[1]] = float(words[2])
            names[words[1]] = " ".join(words[3:])
        elif words[:1] == ["lane"]:
            points = [(int(t), float(v)) for t, v in (p.split(":") for p in words[3:])]
            lanes[words[1]] = (int(words[2]), points)
    return start, values, names, lanes


def close(a, b, fmt):
    return abs(a - b) <= (1e-4 if fmt == "VST3" else 1e-4 * max(1.0, abs(b)))


def expected_values(show_log, info_path, fmt, settings):
    facts = parameters(info_path)
    _, values, names, lanes = shown(show_log)
    given = dict(s.split("=", 1) for s in settings)
    expected = {}
    for id_, name in names.items():
        expected[id_] = float(given[id_]) if id_ in given else default_value(facts[name], fmt)
    if not values or len(values) != len(facts):
        sys.exit(f"{len(values)} controls shown for {len(facts)} parameters")
    return values, expected, lanes


def check_values(show_log, info_path, fmt, *settings):
    values, expected, _ = expected_values(show_log, info_path, fmt, settings)
    wrong = [f"{i} {values[i]:g} (expected {expected[i]:g})" for i in values if not close(values[i], expected[i], fmt)]
    if wrong:
        sys.exit("wrong values: " + ", ".join(wrong))
    print(" ".join(f"{i}={values[i]:g}" for i in values))


def check_touched(show_log, info_path, fmt, *settings):
    values, expected, lanes = expected_values(show_log, info_path, fmt, settings)
    wrong = []
    for id_, (state, points) in lanes.items():
        if state != TOUCH or not points:
            wrong.append(f"{id_}: state {state}, {len(points)} points")
        elif not all(close(v, expected[id_], fmt) for _, v in points):
            wrong.append(f"{id_}: points at {sorted(set(v for _, v in points))} (expected {expected[id_]:g})")
    if wrong:
        sys.exit("lanes: " + "; ".join(wrong))
    print(f"{len(lanes)} lanes in Touch, {sum(len(p) for _, p in lanes.values())} points, all at the values set")


def check_written(show_log, info_path, fmt, id_, initial):
    start, _, names, lanes = shown(show_log)
    facts = parameters(info_path)[names[id_]]
    state, points = lanes[id_]
    initial = float(initial)
    if state != PLAY:
        sys.exit(f"the {id_} lane is in state {state}, not Play")
    moved = [i for i, (_, v) in enumerate(points) if not close(v, initial, fmt)]
    if len(set(v for _, v in points)) < 3 or not moved or not close(points[0][1], initial, fmt):
        sys.exit(f"the {id_} lane holds no move from {initial:g}: {points}")
    # Before the first point of the move the lane is flat at the initial
    # value; from the first point at the final value on, flat at that.
    first_moved = moved[0]
    final = points[-1][1]
    settled = next(i for i in range(len(points)) if all(close(v, final, fmt) for _, v in points[i:]))
    move_starts, move_ends = points[first_moved - 1][0] - start, points[settled][0] - start
    print(move_starts, move_ends, f"{to_units(facts, fmt, final):.9g}", len(points),
          f"{to_units(facts, fmt, initial):g}")


def samples(path):
    channels, _, interleaved = read_float_wav(path)
    return channels, interleaved


def check_same(path_a, path_b, first, last):
    (channels, a), (_, b) = samples(path_a), samples(path_b)
    first, last = int(first) * channels, int(last) * channels
    if last > min(len(a), len(b)) or first >= last:
        sys.exit(f"frames {first // channels} to {last // channels} are not in both files")
    if a[first:last] != b[first:last]:
        worst = max(abs(x - y) for x, y in zip(a[first:last], b[first:last]))
        sys.exit(f"largest difference {worst:.3g}")
    print(f"bit for bit, {(last - first) // channels} frames")


if __name__ == "__main__":
    commands = {"values": check_values, "touched": check_touched, "written": check_written, "same": check_same}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](*sys.argv[2:])

#!/usr/bin/env python3
"""Measures what each factory preset does to loudness and dynamics.

    measure_presets.py GRUX-HOST PRESET-FOLDER WORK-FOLDER PRESET-TABLE

Prints the presets' settings, read from the table the build writes them from
(source/presets/FactoryPresets.h), and then what each does. Makes the test
material (48 kHz stereo, ten seconds each, from fixed seeds, each with its
sample peak at -3 dBFS; the voice spoken by espeak-ng), renders each material through each preset
with `grux-host render --preset FILE --compensate-latency`, and prints, as
Markdown, what each preset does to its own kind of material and to the mix:

- level: the change of the RMS level (both channels, the whole file), dB;
- crest: the change of the crest factor (sample peak over RMS), dB;
- peak after: the sample peak of the render, dBFS (the material peaks at -3);
- range: the change of the loud-to-quiet range: the short-term level (RMS over
  400 ms windows, every 100 ms, windows quieter than -70 dBFS left out), its
  95th percentile minus its 10th percentile, dB.

Plain Python (no packages beyond the standard library), so that it runs
wherever the build does.
"""

import array
import math
import os
import random
import re
import struct
import subprocess
import sys

RATE = 48000
SECONDS = 10
FRAMES = RATE * SECONDS

# Which material each preset is measured on, by name; every preset is
# measured on the mix too.
MATERIAL_OF = {
    "Mix Bus Glue": "mix",
    "Mastering Touch": "mix",
    "Drum Bus Punch": "drums",
    "Parallel Drum Squash": "drums",
    "Vocal Presence": "voice",
    "Podcast Voice Leveller": "voice",
    "Bass Tightening": "bass",
    "Acoustic Sparkle": "guitar",
    "Quiet Detail Lift": "mix",
    "Peak Tamer": "drums",
    "Lo-Fi Crush": "drums",
    "Total Destruction": "drums",
}


# --- WAV files -----------------------------------------------------------------

def write_wav(path, left, right):
    """32-bit float stereo."""
    data = array.array("f", [0.0]) * (2 * len(left))
    data[0::2] = array.array("f", left)
    data[1::2] = array.array("f", right)
    body = data.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 3, 2, RATE, RATE * 8, 8, 32)
    with open(path, "wb") as out:
        out.write(header + b"data" + struct.pack("<I", len(body)) + body)


def read_wav(path):
    """The two channels of a 32-bit float stereo WAV file."""
    data = open(path, "rb").read()
    at, fmt = 12, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8:at + 24])
        elif chunk == b"data":
            if fmt is None or fmt[0] != 3 or fmt[1] != 2 or fmt[5] != 32:
                sys.exit(f"{path}: not a 32-bit float stereo WAV file")
            samples = array.array("f")
            samples.frombytes(data[at + 8:at + 8 + size])
            return samples[0::2], samples[1::2]
        at += 8 + size + (size & 1)
    sys.exit(f"{path}: no samples")


# --- The material ----------------------------------------------------------------

def silence():
    return [0.0] * FRAMES, [0.0] * FRAMES


def add(target, start, signal, gain=1.0):
    end = min(len(target), start + len(signal))
    for i in range(start, end):
        target[i] += gain * signal[i - start]


def decay(seconds, time_constant):
    return [math.exp(-i / (time_constant * RATE)) for i in range(int(seconds * RATE))]


def drums():
    """Kick, snare and hats at 120 BPM, with accents and ghost notes."""
    rng = random.Random(1)
    left, right = silence()
    kick_envelope = decay(0.4, 0.09)
    kick, phase = [], 0.0
    for i, level in enumerate(kick_envelope):
        frequency = 48 + 110 * math.exp(-i / (0.03 * RATE))
        phase += 2 * math.pi * frequency / RATE
        kick.append(0.9 * level * math.sin(phase))
    snare = [e * (0.55 * rng.uniform(-1, 1) + 0.35 * math.sin(2 * math.pi * 185 * i / RATE))
             for i, e in enumerate(decay(0.3, 0.06))]
    hat, previous = [], 0.0
    for e in decay(0.08, 0.012):
        noise = rng.uniform(-1, 1)
        hat.append(0.25 * e * (noise - previous))  # a first difference: mostly highs
        previous = noise
    eighth = RATE // 4
    for step in range(SECONDS * 4):
        at = step * eighth
        beat = step % 8
        if beat in (0, 3, 5):
            add(left, at, kick, 1.0 if beat == 0 else 0.7)
            add(right, at, kick, 1.0 if beat == 0 else 0.7)
        if beat in (2, 6):
            add(left, at, snare, 0.9)
            add(right, at, snare, 0.8)
        elif rng.random() < 0.3:
            add(left, at + eighth // 2, snare, 0.12)  # ghost notes
            add(right, at + eighth // 2, snare, 0.1)
        accent = 1.0 if step % 2 == 0 else 0.45
        add(left, at, hat, 0.8 * accent)
        add(right, at, hat, accent)
    return left, right


def bass():
    """A bass line of uneven notes: sawtooth-like, darkened, one note every half second."""
    rng = random.Random(2)
    notes = [41.2, 55.0, 49.0, 61.7, 41.2, 73.4, 55.0, 46.2]
    left = []
    state = 0.0
    for note in range(SECONDS * 2):
        frequency = notes[note % len(notes)]
        velocity = 10 ** (rng.uniform(-18, 0) / 20)
        length = RATE // 2
        for i in range(length):
            t = i / RATE
            saw = sum(math.sin(2 * math.pi * k * frequency * t) / k for k in range(1, 12))
            envelope = min(1.0, i / 200) * math.exp(-t / 0.35)
            state += 0.08 * (saw - state)  # one-pole low-pass
            left.append(0.5 * velocity * envelope * state)
    return left, list(left)


def guitar():
    """Plucked strings (Karplus-Strong), an arpeggio with soft and hard picking."""
    rng = random.Random(3)
    left, right = silence()
    chord = [82.4, 123.5, 164.8, 207.7, 246.9, 329.6]
    for pluck in range(SECONDS * 6):
        frequency = chord[pluck % len(chord)] * (1.0 if (pluck // 12) % 2 == 0 else 1.335)
        period = int(RATE / frequency)
        delay = [rng.uniform(-1, 1) for _ in range(period)]
        velocity = 10 ** (rng.uniform(-20, 0) / 20)
        note = []
        for i in range(int(1.2 * RATE)):
            value = delay[i % period]
            delay[i % period] = 0.996 * 0.5 * (value + delay[(i + 1) % period])
            note.append(0.3 * velocity * value)
        at = pluck * RATE // 6
        pan = (pluck % len(chord)) / (len(chord) - 1)
        add(left, at, note, 1.0 - 0.5 * pan)
        add(right, at, note, 0.5 + 0.5 * pan)
    return left, right


def voice(work):
    """Two speakers, one close and loud, one distant and quiet, taking turns."""
    lines = [
        ("Welcome back to the show. Today we talk about levels, loudness and dynamics.", 1.0),
        ("Thanks for having me. I am a little far from the microphone, I am afraid.", 0.12),
        ("No problem at all. Tell us how you started making music.", 1.0),
        ("It began with an old tape recorder and a lot of patience.", 0.12),
    ]
    left = []
    for number, (text, gain) in enumerate(lines):
        spoken = os.path.join(work, f"line-{number}.wav")
        subprocess.run(["espeak-ng", "-v", "en", "-s", "165", "-w", spoken + ".raw.wav", text], check=True)
        subprocess.run(["sox", spoken + ".raw.wav", "-r", str(RATE), "-c", "2", "-b", "32", "-e",
                        "floating-point", spoken, "norm", "-3"], check=True)
        samples = read_wav(spoken)[0]
        left.extend(gain * s for s in samples)
        left.extend([0.0] * (RATE // 4))
    left = (left + [0.0] * FRAMES)[:FRAMES]
    return left, list(left)


def mix(parts):
    """All of it, with a quiet first half and a loud second half."""
    left, right = silence()
    for name, gain in (("drums", 0.5), ("bass", 0.7), ("guitar", 0.8), ("voice", 0.35)):
        part = parts[name]
        for i in range(FRAMES):
            section = 0.3 if i < FRAMES // 2 else 1.0
            left[i] += section * gain * part[0][i]
            right[i] += section * gain * part[1][i]
    return left, right


def normalised(part, peak_db=-3.0):
    """Scaled so that its sample peak is at peak_db dBFS."""
    peak = max(max(abs(x) for x in part[0]), max(abs(x) for x in part[1]))
    gain = 10 ** (peak_db / 20) / peak
    return [gain * x for x in part[0]], [gain * x for x in part[1]]


def make_material(work):
    parts = {"drums": drums(), "bass": bass(), "guitar": guitar(), "voice": voice(work)}
    parts["mix"] = mix(parts)
    paths = {}
    for name, part in parts.items():
        paths[name] = os.path.join(work, f"{name}.wav")
        write_wav(paths[name], *normalised(part))
    return paths


# --- Measuring -------------------------------------------------------------------

def decibels(power):
    return 10 * math.log10(power) if power > 0 else -200.0


def measure(left, right, frames):
    """Level (RMS, dBFS), crest factor (dB) and loud-to-quiet range (dB)."""
    square = [0.0] * (frames + 1)  # running sum of the channels' mean square
    peak = 0.0
    for i in range(frames):
        a, b = left[i], right[i]
        peak = max(peak, abs(a), abs(b))
        square[i + 1] = square[i] + 0.5 * (a * a + b * b)
    level = decibels(square[frames] / frames)
    window, hop = int(0.4 * RATE), int(0.1 * RATE)
    short_term = sorted(decibels((square[s + window] - square[s]) / window)
                        for s in range(0, frames - window + 1, hop))
    loud_enough = [x for x in short_term if x > -70] or short_term

    def percentile(p):
        return loud_enough[min(len(loud_enough) - 1, int(p * len(loud_enough)))]

    peak_db = 20 * math.log10(peak) if peak > 0 else -200.0
    return {"level": level, "crest": peak_db - level, "range": percentile(0.95) - percentile(0.10),
            "peak": peak_db}


def render(grux_host, preset, source, output):
    subprocess.run([grux_host, "render", source, output, "--preset", preset, "--compensate-latency"],
                   check=True, stdout=subprocess.DEVNULL)


def changes(grux_host, preset, source, work, before):
    output = os.path.join(work, "out.wav")
    render(grux_host, preset, source, output)
    left, right = read_wav(output)
    after = measure(left, right, FRAMES)
    result = {key: after[key] - before[key] for key in before}
    result["peak"] = after["peak"]
    return result


# --- The presets' settings ---------------------------------------------------------

def read_table(path):
    """Name, purpose and values by ID of each preset in the C++ table."""
    text = open(path).read()
    presets = []
    for name, purpose, values in re.findall(r'FactoryPreset \{ "([^"]+)", "([^"]+)",(.*?) \} \} \},', text, re.S):
        presets.append((name, purpose, dict(re.findall(r'\{ "(\w+)", ([-\w.]+?)f? \}', values))))
    return presets


def settings_table(presets):
    rows = ["| preset | what it is for | mode | amount | up / down | gains low / mid / high | crossovers "
            "| bitcrush | output |", "|---|---|---|---|---|---|---|---|---|"]
    for name, purpose, v in presets:
        rows.append(f"| {name} | {purpose} | {v['mode'].upper()} | {v['amount']} % | {v['up']} / {v['down']} % "
                    f"| {v['lowGain']} / {v['midGain']} / {v['highGain']} dB "
                    f"| {v['lowCrossover']} Hz, {v['highCrossover']} Hz | {v['bitcrush']} % | {v['output']} dB |")
    return "\n".join(rows)


def signed(value):
    return f"{value:+.1f}"


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: " + __doc__.strip().splitlines()[2].strip())
    grux_host, preset_folder, work, table = sys.argv[1:]
    table_presets = read_table(table)
    names = [name for name, _, _ in table_presets]
    if sorted(names) != sorted(MATERIAL_OF):
        sys.exit(f"{table} holds the presets {', '.join(names)}; this script measures {', '.join(MATERIAL_OF)}")
    presets = {name: os.path.join(preset_folder, name + ".vstpreset") for name in names}
    missing = [path for path in presets.values() if not os.path.isfile(path)]
    found = sorted(f[:-len(".vstpreset")] for f in os.listdir(preset_folder) if f.endswith(".vstpreset"))
    if missing or found != sorted(names):
        sys.exit(f"the presets in {preset_folder} ({', '.join(found)}) are not the ones measured here "
                 f"({', '.join(names)})")

    print(settings_table(table_presets))
    print()
    os.makedirs(work, exist_ok=True)
    material = make_material(work)
    before = {name: measure(*read_wav(path), FRAMES) for name, path in material.items()}

    print("| preset | measured on | level | crest | loud–quiet range | peak after | on the mix: level, crest, range |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        own = MATERIAL_OF[name]
        result = changes(grux_host, presets[name], material[own], work, before[own])
        on_mix = result if own == "mix" else changes(grux_host, presets[name], material["mix"], work,
                                                      before["mix"])
        print(f"| {name} | {own} | {signed(result['level'])} dB | {signed(result['crest'])} dB "
              f"| {signed(result['range'])} dB | {result['peak']:.1f} dBFS "
              f"| {signed(on_mix['level'])}, {signed(on_mix['crest'])}, "
              f"{signed(on_mix['range'])} dB |")

    print()
    print("The material, before: " + "; ".join(
        f"{name} {m['level']:.1f} dBFS RMS, crest {m['crest']:.1f} dB, range {m['range']:.1f} dB"
        for name, m in before.items()) + ".")


if __name__ == "__main__":
    main()

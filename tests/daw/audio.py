"""The one comparison of audio files the real-host checks make: sample for
sample, on tools/wavfiles.py."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from wavfiles import read_float_wav  # noqa: E402


def write_test_material(folder, length, pad, rate):
    """Stereo material with loud and quiet passages, different on each side,
    framed by silence, as 32-bit float WAV files: LENGTH and PAD are sox
    durations ("3" seconds, "4800s" samples). Returns the paths of the left,
    the right and the stereo file."""
    left, right, stereo = (os.path.join(folder, name) for name in ("left.wav", "right.wav", "material.wav"))
    sox = ["sox", "-R", "-n", "-r", str(rate), "-b", "32", "-e", "floating-point", "-c", "1"]
    padding = ["pad", pad, pad]
    subprocess.run(sox + [left, "synth", length, "pinknoise", "tremolo", "2", "80", "gain", "-10"] + padding,
                   check=True)
    subprocess.run(sox + [right, "synth", length, "sine", "60:4000", "synth", length, "brownnoise", "amod", "3",
                          "tremolo", "0.7", "95", "gain", "-8"] + padding, check=True)
    subprocess.run(["sox", "-M", left, right, stereo], check=True)
    return left, right, stereo


def frames_of(path):
    """The channel count, the rate and the interleaved samples of a 32-bit
    float WAV file; a file that is missing or of another kind is a ValueError
    naming it."""
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        raise ValueError(f"{path}: no such file, or empty")
    try:
        return read_float_wav(path)
    except SystemExit as refused:  # wavfiles says why in its exit message
        raise ValueError(str(refused)) from None


def compare(path, reference, first=0, last=None):
    """Whether frames FIRST to LAST of two 32-bit float WAV files are the same,
    bit for bit; with LAST None, the whole files, which must then be equally
    long. Returns (same, what was found)."""
    try:
        (channels, rate, a), (ref_channels, ref_rate, b) = frames_of(path), frames_of(reference)
    except ValueError as refused:
        return False, str(refused)
    if (channels, rate) != (ref_channels, ref_rate):
        return False, f"{channels} channels at {rate} Hz against {ref_channels} at {ref_rate} Hz"
    length, ref_length = len(a) // channels, len(b) // channels
    if last is None:
        if length != ref_length:
            return False, f"{length} frames against {ref_length}"
        last = length
    if not 0 <= first < last <= min(length, ref_length):
        return False, f"frames {first} to {last} are not in both files ({length} and {ref_length} frames)"
    a, b = a[first * channels:last * channels], b[first * channels:last * channels]
    if a != b:
        worst = max(abs(x - y) for x, y in zip(a, b))
        return False, f"largest difference {worst:.3g}"
    return True, f"bit for bit, {last - first} frames"

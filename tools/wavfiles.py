"""32-bit float stereo WAV files, as grux-host writes them, for the project's
Python scripts (plain Python, no packages beyond the standard library)."""

import array
import struct
import sys


def float_wav_header(channel_count, rate, body_bytes):
    """The header of a 32-bit float WAV file whose samples, interleaved,
    take body_bytes bytes."""
    frame_bytes = 4 * channel_count
    return b"RIFF" + struct.pack("<I", 36 + body_bytes) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 3, channel_count, rate, rate * frame_bytes, frame_bytes, 32) + b"data" + struct.pack(
        "<I", body_bytes)


def write_stereo_wav(path, left, right, rate):
    """Writes two equally long channels as a 32-bit float stereo WAV file."""
    data = array.array("f", [0.0]) * (2 * len(left))
    data[0::2] = array.array("f", left)
    data[1::2] = array.array("f", right)
    body = data.tobytes()
    with open(path, "wb") as out:
        out.write(float_wav_header(2, rate, len(body)) + body)


def read_float_wav(path):
    """The channel count, the sample rate and the interleaved samples of a
    32-bit float WAV file; exits with a message naming the file for anything
    else."""
    data = open(path, "rb").read()
    at, fmt = 12, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8:at + 24])
        elif chunk == b"data":
            # Format 3 is IEEE float; 0xFFFE (extensible) says so further on.
            if fmt is None or fmt[0] not in (3, 0xFFFE) or fmt[5] != 32:
                sys.exit(f"{path}: not a 32-bit float WAV file")
            samples = array.array("f")
            samples.frombytes(data[at + 8:at + 8 + size])
            return fmt[1], fmt[2], samples
        at += 8 + size + (size & 1)
    sys.exit(f"{path}: no samples")


def read_stereo_wav(path):
    """The two channels of a 32-bit float stereo WAV file; exits with a
    message naming the file for anything else."""
    channels, _, samples = read_float_wav(path)
    if channels != 2:
        sys.exit(f"{path}: not a 32-bit float stereo WAV file")
    return samples[0::2], samples[1::2]

"""The built plug-in, driven the way a user drives it from the command line:
`grux-host render` of a test signal with settings, read back as numbers."""

import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from wavfiles import float_wav_header, read_float_wav  # noqa: E402


class Plugin:
    def __init__(self, grux_host, work):
        self.grux_host = grux_host
        self.work = work
        self.renders = 0

    def render(self, signal, rate, settings=None, preset=None):
        """The plug-in's output for the signal (one row per channel, or one
        channel), latency compensated and as long as the input."""
        channels = np.atleast_2d(np.asarray(signal, dtype="<f4"))
        self.renders += 1
        source = os.path.join(self.work, f"in-{self.renders}.wav")
        output = os.path.join(self.work, f"out-{self.renders}.wav")
        body = channels.T.tobytes()
        with open(source, "wb") as out:
            out.write(float_wav_header(channels.shape[0], rate, len(body)) + body)

        command = [self.grux_host, "render", source, output, "--compensate-latency"]
        if preset is not None:
            command += ["--preset", preset]
        for name, value in (settings or {}).items():
            command += ["--set", f"{name}={value}"]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)

        count, _, samples = read_float_wav(output)
        os.remove(source)
        os.remove(output)
        rendered = np.frombuffer(samples, dtype=np.float32).reshape(-1, count).T
        result = rendered[:, :channels.shape[1]].astype(np.float64)
        return result[0] if np.ndim(signal) == 1 else result

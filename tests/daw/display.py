"""A virtual X display of the check's own, on a display number Xvfb picks
itself (so that checks and tests running side by side never share one)."""

import os
import select
import subprocess
import time

from processes import stop


class VirtualDisplay:
    def __init__(self, log_path, size="1600x1000x24"):
        self.log_path, self.size = log_path, size
        self.process, self.name = None, None

    def __enter__(self):
        read_end, write_end = os.pipe()
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size, "-nolisten", "tcp"],
                stdout=log, stderr=log, pass_fds=(write_end,))
        os.close(write_end)
        # Xvfb names the display once it takes clients; on a busy machine that
        # can take a while.
        number, deadline = b"", time.time() + 30
        while not number.endswith(b"\n") and time.time() < deadline:
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.time()))
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            self.__exit__(None, None, None)
            raise RuntimeError(f"Xvfb did not start (see {self.log_path})")
        self.name = ":" + number.decode().strip()
        return self

    def env(self, base=None):
        """The environment for programs to run on this display."""
        return dict(base if base is not None else os.environ, DISPLAY=self.name)

    def __exit__(self, *_):
        stop(self.process)

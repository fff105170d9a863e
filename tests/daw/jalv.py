"""What jalv's console (`jalv -p`) lists for GRUX!'s controls, for the stereo
and the mono plug-in, on a JACK server of its own (the dummy driver, no
sound card needed): every parameter at the plug-in's real default. The
defaults expected are the VST3's, as `grux-host info --json` tells them,
matched to the LV2's port symbols by the parameters' names."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from facts import PluginFacts
from processes import stop


class JackServer:
    """jackd on the dummy driver, under a name of its own."""

    def __init__(self, env, log_path):
        self.name = f"grux-jalv-{os.getpid()}"
        self.env = dict(env, JACK_DEFAULT_SERVER=self.name)
        self.log_path, self.process = log_path, None

    def __enter__(self):
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(["jackd", "-n", self.name, "--no-realtime", "-d", "dummy", "-r", "48000",
                                             "-p", "1024"], stdout=log, stderr=subprocess.STDOUT, env=self.env)
        for _ in range(50):
            if subprocess.run(["jack_lsp", "-s", self.name], capture_output=True, env=self.env).returncode == 0:
                break
            time.sleep(0.2)
        return self

    def __exit__(self, *_):
        stop(self.process)


def jalv_listing(uri, env):
    """jalv reads commands from its standard input: the controls are listed
    once the plug-in runs, then it ends. Returns (exit status, output)."""
    jalv = subprocess.Popen(["timeout", "30", "jalv", "-p", uri], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env)
    time.sleep(2)
    jalv.stdin.write(b"controls\n")
    jalv.stdin.flush()
    time.sleep(1)
    jalv.stdin.close()
    output = jalv.stdout.read().decode(errors="replace")
    return jalv.wait(), output


def check_listing(results, uri, output, lv2, vst3):
    # What jalv lists after "controls": the last "symbol = value" of each.
    listed = dict(re.findall(r"^(?:> )?(\w+) = ([-0-9.eE+]+|nan|-?inf)$", output, re.M))
    expected = {p.symbol: vst3.named(p.name).default for p in lv2.controls}
    if len(expected) != len(vst3.controls) or not expected:
        results.fail(f"jalv ({uri}): {len(expected)} control ports named like the {len(vst3.controls)} parameters")
        return False
    wrong = []
    for symbol, want in expected.items():
        got = float(listed[symbol]) if symbol in listed else None
        if got is None or abs(got - want) > 1e-4 * max(1.0, abs(want)):
            wrong.append(f"{symbol} {got} (default {want:g})")
    return results.check(f"jalv ({uri}) lists the {len(expected)} parameters at their defaults", not wrong,
                         "wrong values: " + ", ".join(wrong) if wrong else
                         " ".join(f"{s}={float(listed[s]):g}" for s in expected))


def check_jalv_defaults(results, artefacts, vst3, env):
    work = tempfile.mkdtemp(prefix="grux-jalv.")
    try:
        # The bundle alone on the LV2 path, so that no other plug-in on the
        # machine is read.
        lv2_path = os.path.join(work, "lv2")
        bundle = artefacts["GRUX_LV2_BUNDLE"]
        shutil.copytree(bundle, os.path.join(lv2_path, os.path.basename(bundle)))
        with JackServer(dict(env, LV2_PATH=lv2_path), os.path.join(work, "jackd.log")) as jack:
            for uri in (artefacts["GRUX_LV2_URI"], artefacts["GRUX_LV2_MONO_URI"]):
                lv2 = PluginFacts(artefacts["GRUX_HOST"], bundle, select=uri, env=env)
                status, output = jalv_listing(uri, jack.env)
                if status != 0:
                    results.fail(f"jalv ({uri}) ended with status {status}")
                if not check_listing(results, uri, output, lv2, vst3):
                    print("  jalv's output:\n" + "\n".join("    " + line for line in output.splitlines()[-15:]))
    finally:
        shutil.rmtree(work, ignore_errors=True)

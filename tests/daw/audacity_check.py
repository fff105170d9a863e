#!/usr/bin/python3
"""GRUX! in Audacity 3 (Debian's build, which hosts LV2 but not VST3), in
Audacity's own window on a virtual display, driven through Audacity's
scripting module (mod-script-pipe). Run by scripts/audacity-test.sh, which
installs what it needs and builds.

In a home folder of its own (nothing of the user's Audacity setup is read or
changed), with the LV2 path holding only the built bundle, it:

 1. starts Audacity with the bundle new to it: no "incompatible plug-in"
    window may appear while Audacity looks at new plug-ins, and Audacity's
    plug-in registry must list the stereo and the mono plug-in as valid and
    enabled;
 2. starts Audacity again with its scripting module on, imports a stereo
    clip and exports it untouched (the export must equal the clip), applies
    GRUX! at its default settings (Audacity 3.2 ignores LV2 parameters given
    in a script) and exports again: the export must equal `grux-host render`
    of the VST3, either with the plug-in's latency removed or with it left
    in; which of the two is printed.

Usage: audacity_check.py BUILD-FOLDER WORK-FOLDER
"""

import datetime
import os
import select
import shutil
import subprocess
import sys
import time

import artefacts as build_artefacts
from audio import compare, write_test_material
from display import VirtualDisplay
from facts import PluginFacts
from processes import stop
from results import Results

RATE = 48000
SCRIPT_MODULE = "/usr/lib/audacity/modules/mod-script-pipe.so"


def effect_command(plugin_name):
    """Audacity's scripting command for a plug-in: its name without spaces."""
    return plugin_name.replace(" ", "") + ":"


class Audacity:
    """Audacity in a window on the given display, with its settings, its
    temporary files and its plug-ins in the check's own folders."""

    def __init__(self, work, env):
        self.work, self.env = work, env
        self.config = os.path.join(env["HOME"], ".config", "audacity")
        self.temp = os.path.join(work, "audacity-temp")
        self.process = None

    def write_settings(self, scripting):
        """Temporary files in the work folder, projects at 48 kHz, WAV files
        exported as 32-bit floats, and the scripting module on or off. A
        module counts as known only with its path and the time it was last
        changed, as Audacity writes them when the user enables it."""
        changed = datetime.datetime.fromtimestamp(int(os.stat(SCRIPT_MODULE).st_mtime)).strftime("%Y-%m-%dT%H:%M:%S")
        with open(os.path.join(self.config, "audacity.cfg"), "w") as cfg:
            cfg.write(f"""[Directories]
TempDir={self.temp}
[SamplingRate]
DefaultProjectSampleRate={RATE}
[FileFormats]
[FileFormats/ExportFormat_SF1_Type]
WAV_10000=6
[Module]
mod-script-pipe={1 if scripting else 0}
[ModulePath]
mod-script-pipe={SCRIPT_MODULE}
[ModuleDateTime]
mod-script-pipe={changed}
""")

    def window_titles(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"],
                               capture_output=True, text=True, env=self.env)
        return found.stdout.splitlines()

    def start(self, log_path):
        """Starts Audacity and waits until its main window is up and no longer
        busy starting up or looking at plug-ins. Returns every window title
        seen on the way; raises RuntimeError if Audacity does not get there."""
        seen = []
        with open(log_path, "w") as log:
            self.process = subprocess.Popen(["audacity"], stdout=log, stderr=subprocess.STDOUT, env=self.env)
        for _ in range(600):
            titles = self.window_titles()
            seen += titles
            if "Audacity" in titles and not any("starting up" in t or "Searching for plugins" in t for t in titles):
                time.sleep(3)  # windows that open right after the main window
                return seen + self.window_titles()
            if self.process.poll() is not None:
                raise RuntimeError(f"Audacity ended at start-up (see {log_path})")
            time.sleep(1)
        raise RuntimeError(f"Audacity's main window did not appear (see {log_path})")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env)

    def stop(self):
        stop(self.process, grace=20)
        self.process = None

    def registry_entry(self, uri):
        """The registry keeps one group of lines per plug-in, its path (for an
        LV2 plug-in, the URI) first."""
        entry, inside = [], False
        try:
            lines = open(os.path.join(self.config, "pluginregistry.cfg"), errors="replace").read().splitlines()
        except OSError:
            return []
        for line in lines:
            if line.startswith("["):
                inside = False
            if line == f"Path={uri}":
                inside = True
            if inside:
                entry.append(line)
        return entry


def run_script_commands(commands, log_path, timeout=300):
    """Sends each command to Audacity's scripting module and waits for its
    answer, which ends with "BatchCommand finished: OK" (or Failed). The
    module answers one client, which sends every command over one
    connection. Returns None when all went well, or else what went wrong."""
    uid = os.getuid()
    to_name, from_name = f"/tmp/audacity_script_pipe.to.{uid}", f"/tmp/audacity_script_pipe.from.{uid}"
    deadline = time.time() + 60
    while not (os.path.exists(to_name) and os.path.exists(from_name)):
        if time.time() > deadline:
            return "no scripting pipes after a minute: is the module enabled?"
        time.sleep(0.5)
    with open(log_path, "w") as log, open(to_name, "w") as to_pipe:
        from_pipe = os.open(from_name, os.O_RDONLY)
        try:
            for command in commands:
                to_pipe.write(command + "\n")
                to_pipe.flush()
                reply = answer(from_pipe, timeout)
                log.write(f"> {command}\n{reply}\n")
                log.flush()
                if reply is None or "BatchCommand finished: OK" not in reply:
                    return f"'{command}' failed: {reply!r}"
        finally:
            os.close(from_pipe)
    return None


def answer(from_pipe, timeout):
    text, end = b"", time.time() + timeout
    while not text.endswith(b"\n\n") or b"BatchCommand finished:" not in text:
        ready, _, _ = select.select([from_pipe], [], [], max(0.0, end - time.time()))
        if not ready:
            return None
        chunk = os.read(from_pipe, 65536)
        if not chunk:
            return None
        text += chunk
    return text.decode(errors="replace")


class AudacityCheck:
    def __init__(self, build, work):
        self.work = work
        self.artefacts = build_artefacts.load(build)
        self.logs = os.path.join(work, "logs")
        home = os.path.join(work, "home")
        for stale in (home, os.path.join(work, "audacity-temp")):
            shutil.rmtree(stale, ignore_errors=True)
        lv2_path = os.path.join(home, ".lv2")
        self.env = dict(os.environ, HOME=home, LV2_PATH=lv2_path)
        self.results = Results()
        for folder in (lv2_path, os.path.join(home, ".config", "audacity"), os.path.join(work, "audacity-temp"),
                       self.logs):
            os.makedirs(folder, exist_ok=True)
        bundle = self.artefacts["GRUX_LV2_BUNDLE"]
        shutil.copytree(bundle, os.path.join(lv2_path, os.path.basename(bundle)), symlinks=True)

    def first_start(self, audacity):
        """Audacity lists the plug-ins it could not load under the heading
        "Incompatible plugin(s) found", in a window titled "New Plugins"."""
        audacity.write_settings(scripting=False)
        try:
            titles = audacity.start(os.path.join(self.logs, "audacity-first-start.log"))
        except RuntimeError as failure:
            self.results.fail(f"Audacity starts with the plug-in new to it: {failure}")
            return
        finally:
            audacity.screenshot(os.path.join(self.work, "first-start.png"))
            audacity.stop()
        refused = [t for t in titles if "incompatible" in t.lower() or t == "New Plugins"]
        self.results.check("no \"incompatible plug-in\" window at start-up", not refused,
                           f"windows seen: {'|'.join(sorted(set(titles)))}" if not refused else
                           f"{refused} ({self.work}/first-start.png)")
        for uri in (self.artefacts["GRUX_LV2_URI"], self.artefacts["GRUX_LV2_MONO_URI"]):
            entry = audacity.registry_entry(uri)
            valid = "Valid=1" in entry and "Enabled=1" in entry
            name = next((line for line in entry if line.startswith("Name=")), "no name")
            self.results.check(f"Audacity's plug-in registry lists {uri} as valid and enabled", valid,
                               name if valid else " ".join(entry) or "no entry")

    def apply_grux(self, audacity, material):
        """A fresh start with the scripting module on (Audacity's temporary
        project of the first start, ended by a signal, would be offered for
        recovery): import, export untouched, apply GRUX!, export again."""
        shutil.rmtree(audacity.temp, ignore_errors=True)
        os.makedirs(audacity.temp)
        audacity.write_settings(scripting=True)
        dry, processed = os.path.join(self.work, "dry.wav"), os.path.join(self.work, "grux.wav")
        for path in (dry, processed):
            if os.path.exists(path):
                os.remove(path)
        try:
            audacity.start(os.path.join(self.logs, "audacity-second-start.log"))
            failure = run_script_commands([f'Import2: Filename="{material}"', "SelectAll:",
                                           f'Export2: Filename="{dry}" NumChannels=2',
                                           effect_command(self.artefacts["GRUX_PLUGIN_NAME"]),
                                           f'Export2: Filename="{processed}" NumChannels=2'],
                                          os.path.join(self.logs, "script.log"))
        except RuntimeError as failed_start:
            failure = str(failed_start)
        finally:
            audacity.screenshot(os.path.join(self.work, "second-start.png"))
            audacity.stop()
        if failure:
            self.results.fail(f"Audacity's scripting module did not run every command: {failure}"
                              f" (see {self.logs}/script.log)")
        return dry, processed

    def check_exports(self, material, dry, processed):
        same, found = compare(dry, material)
        self.results.check("Audacity's export of the untouched clip equals the clip", same, found)

        grux_host, vst3 = self.artefacts["GRUX_HOST"], self.artefacts["GRUX_VST3_BUNDLE"]
        latency = PluginFacts(grux_host, vst3, env=self.env).latency
        removed, kept = (os.path.join(self.work, f"grux-host-latency-{kind}.wav") for kind in ("removed", "kept"))
        for output, arguments in ((removed, ["--compensate-latency"]), (kept, [])):
            subprocess.run([grux_host, "render", material, output, "--plugin", vst3, *arguments], check=True,
                           stdout=subprocess.DEVNULL, env=self.env)
        same_removed, found_removed = compare(processed, removed)
        same_kept, found_kept = compare(processed, kept)
        if same_removed:
            self.results.ok("GRUX! applied in Audacity equals grux-host render --compensate-latency: Audacity removes"
                            f" the {latency}-sample latency ({found_removed})")
        elif same_kept:
            self.results.ok(f"GRUX! applied in Audacity equals grux-host render with the latency left in:"
                            f" Audacity keeps the {latency}-sample delay (the clip's length stays; its last"
                            f" {latency} processed samples are cut; {found_kept})")
        else:
            self.results.fail(f"GRUX! applied in Audacity equals neither grux-host render (latency removed:"
                              f" {found_removed}; kept: {found_kept})")

    def run(self):
        # Audacity's scripting pipes have fixed names for each user
        # (/tmp/audacity_script_pipe.*.UID): another Audacity of this user
        # would answer our commands.
        if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "audacity"], capture_output=True).returncode == 0:
            sys.exit("Another Audacity runs as this user; its scripting pipes would be shared with ours."
                     " Close it first.")
        print(f"Work folder: {self.work}", flush=True)
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "audacity"], capture_output=True, text=True)
        print(f"== Audacity {version.stdout}", flush=True)
        with VirtualDisplay(os.path.join(self.logs, "xvfb.log")) as display:
            audacity = Audacity(self.work, display.env(self.env))
            self.first_start(audacity)
            material = write_test_material(self.work, "3", "0.25", RATE)[2]
            dry, processed = self.apply_grux(audacity, material)
        self.check_exports(material, dry, processed)
        print(f"\nFiles: {self.work}")
        return self.results.summary()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(AudacityCheck(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])).run())

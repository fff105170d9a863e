#!/usr/bin/python3
"""GRUX! in a real DAW: Ardour 7, headless on its "None (Dummy)" backend and
in its own window on a virtual display; and in jalv, LV2's reference host.
Run by scripts/ardour-test.sh, which installs what it needs and builds.

In a home folder of its own (nothing of the user's Ardour setup is read or
changed), it:

 1. makes a 48 kHz session with a stereo track recorded from the backend,
    and replaces the recorded files with test material (headless Ardour
    cannot import a file), and scans the VST3 with Ardour's scanner (Ardour
    finds the LV2 by itself);
 2. exports the session dry; the export must equal the material;
 3. checks the factory presets (ardour_presets.py);
 4. for the VST3 and then the LV2: inserts GRUX!, sets parameters through
    Ardour's controls, saves, exports; reopens the session in a new process:
    Ardour's controls must hold the values set and every other parameter's
    default; saves, exports again; both exports must equal
    `grux-host render --compensate-latency` with the same values, bit for
    bit; switches every parameter's automation lane to Touch and plays,
    touching nothing: the export, the values saved and the lanes' points
    must stay as set; with GRUX! bypassed the export must equal the dry one;
 5. opens each format's session in Ardour's window with GRUX!'s editor at
    the size Ardour gives it and checks that the whole panel is in view; then
    drags the editor's OUTPUT knob with real mouse input while Ardour writes
    the parameter's automation (ardour_window.py): the lane must hold the
    move, and the session's export must equal grux-host's render at the
    starting value before the move (for the VST3, before the process block
    in which it starts) and at the final value after it;
 6. runs jalv's console on the LV2 (jalv.py): it must list every parameter
    at its default.

The parameters' facts (ranges, skews, steps, defaults) come from
`grux-host info --json`. Each check prints PASS or FAIL; KNOWN marks a check
that Ardour 7.3 itself keeps from finishing, shown to be that fault where it
happens (loading a VST3 preset file). Every export is made and judged by one
retry policy (Ardour.exported_check). Exits non-zero if any check failed.

Usage: ardour_check.py BUILD-FOLDER WORK-FOLDER
"""

import glob
import os
import shutil
import subprocess
import sys

import artefacts as build_artefacts
from ardour import Ardour, StepFailed, fresh_copy
from ardour_presets import check_factory_presets
from ardour_window import check_whole_panel, write_automation_from_editor
from audio import compare, write_test_material
from facts import PluginFacts
from jalv import check_jalv_defaults
from results import Results

RATE = 48000
PAD = 24000  # half a second of silence before and after the material
TOUCH, PLAY = 2, 4  # ARDOUR.AutoState

# The parameters set, in their own units; Ardour's VST3 controls take them
# normalised, by the VST3's own facts.
SETTINGS = {"Amount": 50, "Bitcrush": 25, "Output": -3, "Low band gain": 6, "Low crossover": 209.7, "Mode": 2}
WRITTEN = "Output"  # the parameter whose lane is written from the editor
FORMATS = ("VST3", "LV2")


def close(a, b, format):
    return abs(a - b) <= (1e-4 if format == "VST3" else 1e-4 * max(1.0, abs(b)))


def shown(lines):
    """What session.lua's "show" step printed: the session's start, Ardour's
    block size, and by parameter name the value of its control and its lane
    (state, points as (time, value))."""
    start, block, values, lanes = None, None, {}, {}
    for line in lines:
        fields = line.split("\t") if "\t" in line else line.split()
        if fields[0] == "start":
            start = int(fields[1])
        elif fields[0] == "block":
            block = int(fields[1])
        elif fields[0] == "value":
            values[fields[1]] = float(fields[2])
        elif fields[0] == "lane":
            points = [(int(t), float(v)) for t, v in (p.split(":") for p in " ".join(fields[3:]).split())]
            lanes[fields[1]] = (int(fields[2]), points)
    return start, block, values, lanes


class ArdourCheck:
    def __init__(self, build, work):
        self.work = work
        self.artefacts = build_artefacts.load(build)
        self.grux_host, self.vst3_bundle = self.artefacts["GRUX_HOST"], self.artefacts["GRUX_VST3_BUNDLE"]
        self.home = os.path.join(work, "home")  # Ardour's settings and caches, and the plug-ins it finds
        self.env = dict(os.environ, HOME=self.home, GRUX_PLUGIN_NAME=self.artefacts["GRUX_PLUGIN_NAME"],
                        GRUX_LV2_URI=self.artefacts["GRUX_LV2_URI"])
        self.results = Results()
        self.ardour = Ardour(work, self.env)
        self.ardour_version = subprocess.run(["ardour7-lua", "--version"], capture_output=True,
                                             text=True).stdout.split("\n")[0].split()[-1]
        self.vst3 = PluginFacts(self.grux_host, self.vst3_bundle, env=self.env)
        self.lv2 = PluginFacts(self.grux_host, self.artefacts["GRUX_LV2_BUNDLE"], env=self.env)
        self.length = None

    # --- Helpers the parts share ----------------------------------------------

    def copy_session(self, session, name):
        return fresh_copy(session, os.path.join(self.work, name))

    def render(self, output, arguments):
        """grux-host's render of the material through the VST3, with the
        latency removed as Ardour's export removes it."""
        subprocess.run([self.grux_host, "render", os.path.join(self.work, "material.wav"), output, "--plugin",
                        self.vst3_bundle, "--compensate-latency", *arguments], check=True, env=self.env,
                       stdout=subprocess.DEVNULL)

    @staticmethod
    def set_arguments(settings):
        return [argument for name, value in settings.items() for argument in ("--set", f"{name}={value}")]

    def ardour_values(self, format, settings):
        """Values as Ardour's controls of a format hold them."""
        if format == "LV2":
            return dict(settings)
        return {name: self.vst3.named(name).normalised(value) for name, value in settings.items()}

    def expected(self, format, settings):
        """Every control's value: the one set, or else the parameter's default."""
        defaults = {p.name: (p.default_normalised if format == "VST3" else p.default) for p in self.vst3.controls}
        return dict(defaults, **self.ardour_values(format, settings))

    def control_names(self):
        return [p.name for p in self.vst3.controls]

    def show(self, session):
        return shown(self.ardour.step("show", session, *self.control_names()))

    def compare_to(self, reference):
        return lambda path: compare(path, reference, 0, self.length)

    # --- The checks ------------------------------------------------------------

    def check_values(self, label, shown_session, format, settings):
        _, _, values, _ = shown_session
        expected = self.expected(format, settings)
        wrong = [f"{n} {values.get(n)} (expected {v:g})" for n, v in expected.items()
                 if n not in values or not close(values[n], v, format)]
        found = ("wrong values: " + ", ".join(wrong) if wrong else
                 ", ".join(f"{n}={values[n]:g}" for n in expected))
        self.results.check(label, not wrong, found)

    def check_touched(self, label, shown_session, format, settings):
        _, _, _, lanes = shown_session
        expected = self.expected(format, settings)
        wrong = []
        for name, want in expected.items():
            state, points = lanes.get(name, (None, []))
            if state != TOUCH or not points:
                wrong.append(f"{name}: state {state}, {len(points)} points")
            elif not all(close(v, want, format) for _, v in points):
                wrong.append(f"{name}: points at {sorted(set(v for _, v in points))} (expected {want:g})")
        points = sum(len(p) for _, p in lanes.values())
        found = ("lanes: " + "; ".join(wrong) if wrong
                 else f"{len(lanes)} lanes in Touch, {points} points, all at the values set")
        self.results.check(label, not wrong, found)

    def written_move(self, shown_session, format, initial):
        """The lane written in a pass now plays (Play mode), moving from
        INITIAL to another value. Returns where the move starts and where it
        has ended (frames of the export), the final value in the parameter's
        own units and the number of points; raises ValueError if not."""
        start, _, _, lanes = shown_session
        state, points = lanes[WRITTEN]
        if state != PLAY:
            raise ValueError(f"the {WRITTEN} lane is in state {state}, not Play")
        moved = [i for i, (_, v) in enumerate(points) if not close(v, initial, format)]
        if len(set(v for _, v in points)) < 3 or not moved or not close(points[0][1], initial, format):
            raise ValueError(f"the {WRITTEN} lane holds no move from {initial:g}: {points}")
        # Before the first point of the move the lane is flat at the initial
        # value; from the first point at the final value on, flat at that.
        final = points[-1][1]
        settled = next(i for i in range(len(points)) if all(close(v, final, format) for _, v in points[i:]))
        in_units = self.vst3.named(WRITTEN).plain(final) if format == "VST3" else final
        return points[moved[0] - 1][0] - start, points[settled][0] - start, in_units, len(points)

    # --- The parts -------------------------------------------------------------

    def make_base_session(self):
        print(f"== Ardour {self.ardour_version}", flush=True)
        base = os.path.join(self.work, "base")
        shutil.rmtree(base, ignore_errors=True)
        self.ardour.step("record", base, 4)

        # The first Ardour process lists the VST3 as new and unscanned; once
        # the scanner has indexed it, every later process loads it.
        subprocess.run(["/usr/lib/ardour7/ardour-vst3-scanner", "-q", "-f",
                        os.path.join(self.home, ".vst3", os.path.basename(self.vst3_bundle))],
                       env=dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7"), check=True)
        recorded = sorted(glob.glob(os.path.join(base, "interchange", "*", "audiofiles", "*.wav")))
        if len(recorded) != 2:
            raise StepFailed(f"expected two recorded files, found {len(recorded)}")
        self.length = int(subprocess.run(["soxi", "-s", recorded[0]], capture_output=True, text=True).stdout)
        content = self.length - 2 * PAD

        # The silence around the material keeps Ardour's fades at the
        # region's ends away from it.
        left, right, _ = write_test_material(self.work, f"{content}s", f"{PAD}s", RATE)
        shutil.copy(left, next(p for p in recorded if p.endswith("%L.wav")))
        shutil.copy(right, next(p for p in recorded if p.endswith("%R.wav")))
        print(f"Material: {self.length} frames at {RATE} Hz", flush=True)
        return base

    def check_format(self, base, format):
        print(f"== {format}", flush=True)
        results, ardour = self.results, self.ardour
        session = self.copy_session(base, format)
        reference = os.path.join(self.work, "reference.wav")
        insert = [f"{n}={v:.9g}" for n, v in self.ardour_values(format, SETTINGS).items()]
        lines = ardour.step("insert", session, format, *insert)
        latency = next((line for line in lines if line.startswith("latency ")), "no latency")
        results.check(f"{format}: Ardour reports the plug-in's latency of {self.vst3.latency} samples",
                      latency == f"latency {self.vst3.latency}", latency)

        ardour.exported_check(results, f"{format}: export equals grux-host render --compensate-latency", session,
                              os.path.join(self.work, f"{format}-first.wav"), self.compare_to(reference))
        self.check_values(f"{format}: after reopening, Ardour's controls hold the values set and every other default",
                          self.show(session), format, SETTINGS)
        ardour.exported_check(results, f"{format}: export after reopening and saving equals the reference", session,
                              os.path.join(self.work, f"{format}-reopened.wav"), self.compare_to(reference))

        # A lane switched to Touch writes the control's value as Ardour holds
        # it, so a control that does not hold the plug-in's real value (as
        # Ardour 7.3's did for an LV2 parameter described as a property: 0)
        # sets the plug-in to the wrong value.
        touched = self.copy_session(session, f"{format}-touched")
        ardour.step("touch", touched, *self.control_names())
        ardour.exported_check(results, f"{format}: export after every lane was switched to Touch (nothing touched)"
                              " equals the reference", touched, os.path.join(self.work, f"{format}-touched.wav"),
                              self.compare_to(reference))
        after_touch = self.show(touched)
        self.check_values(f"{format}: after Touch, saving and reopening, the values are still those set",
                          after_touch, format, SETTINGS)
        self.check_touched(f"{format}: the Touch lanes hold the values set", after_touch, format, SETTINGS)

        bypassed = self.copy_session(session, f"{format}-bypassed")
        ardour.step("bypass", bypassed)
        ardour.exported_check(results, f"{format}: bypassed export equals the dry export", bypassed,
                              os.path.join(self.work, f"{format}-bypassed.wav"),
                              self.compare_to(os.path.join(self.work, "dry.wav")))

    def check_editor(self, format):
        print(f"== {format} editor in Ardour's window", flush=True)
        results, name = self.results, self.artefacts["GRUX_PLUGIN_NAME"]
        session = os.path.join(self.work, format)
        picture = os.path.join(self.work, f"{format}-editor-in-ardour.png")
        try:
            whole, found = check_whole_panel(session, picture, self.env, name)
        except (RuntimeError, subprocess.CalledProcessError) as failure:
            whole, found = False, str(failure)
        results.check(f"{format}: the whole panel is in view in Ardour's plug-in window ({picture})", whole, found)

        # Output, moved in the editor while Ardour writes its automation.
        written = os.path.join(self.work, f"{format}-written")
        initial = self.ardour_values(format, SETTINGS)[WRITTEN]
        try:
            write_automation_from_editor(session, written, self.env, name, WRITTEN)
            move_starts, move_ends, final, points = self.written_move(self.show(written), format, initial)
        except (RuntimeError, ValueError, subprocess.CalledProcessError) as failure:
            results.fail(f"{format}: the {WRITTEN} lane written in Write mode from the editor: {failure}")
            return
        results.ok(f"{format}: the {WRITTEN.upper()} knob dragged in the editor in Write mode wrote {points} points,"
                   f" {SETTINGS[WRITTEN]:g} to {final:.9g} in its units, frames {move_starts} to {move_ends}")

        written_reference = os.path.join(self.work, f"{format}-written-reference.wav")
        self.render(written_reference, self.set_arguments(dict(SETTINGS, **{WRITTEN: f"{final:.9g}"})))
        # The VST3 takes a parameter's changes once per block, each block's
        # last value from the block's start (JUCE's VST3 wrapper does so; VST3
        # allows it), while Ardour hands over the lane's points at their own
        # offsets in the block: the move is heard from the start of Ardour's
        # process block in which it starts. After the move, the plug-in's
        # 30 ms ramp is given 0.1 s to end.
        unchanged_until, before = move_starts, "the move"
        if format == "VST3":
            block = self.show(written)[1]
            unchanged_until, before = move_starts - block, f"the {block}-sample block in which the move starts"
        from_frame = move_ends + RATE // 10
        reference = os.path.join(self.work, "reference.wav")

        def compare_written(path):
            same_before, found_before = compare(path, reference, 0, unchanged_until)
            same_after, found_after = compare(path, written_reference, from_frame, self.length)
            return same_before and same_after, f"before: {found_before}; after: {found_after}"

        label = (f"{format}: the export plays the written lane: before {before} it equals the reference,"
                 f" from 0.1 s after the move grux-host render at {WRITTEN} {final:.9g}")
        self.ardour.exported_check(results, label, written, os.path.join(self.work, f"{format}-written.wav"),
                                   compare_written)

    def guarded(self, part, *arguments):
        """Runs a part; an Ardour step that fails fails the part, and the
        other parts still run."""
        try:
            part(*arguments)
        except StepFailed as failure:
            self.results.fail(f"{part.__name__} {' '.join(map(str, arguments))}: {failure}")

    def install_plugins(self):
        for bundle, folder in ((self.vst3_bundle, ".vst3"), (self.artefacts["GRUX_LV2_BUNDLE"], ".lv2")):
            fresh_copy(bundle, os.path.join(self.home, folder, os.path.basename(bundle)))

    def run(self):
        self.install_plugins()
        print(f"Work folder: {self.work}", flush=True)
        try:
            base = self.make_base_session()
        except StepFailed as failure:
            self.results.fail(f"the session with its material: {failure}")
            return self.results.summary()
        self.ardour.exported_check(self.results, "dry export equals the material", base,
                                   os.path.join(self.work, "dry.wav"),
                                   self.compare_to(os.path.join(self.work, "material.wav")))
        check_factory_presets(self, base)

        self.render(os.path.join(self.work, "reference.wav"), self.set_arguments(SETTINGS))
        for format in FORMATS:
            self.guarded(self.check_format, base, format)
        for format in FORMATS:
            self.guarded(self.check_editor, format)

        print(f"== jalv {package_version('jalv')}", flush=True)
        check_jalv_defaults(self.results, self.artefacts, self.vst3, self.env)

        print(f"\nFiles: {self.work}")
        return self.results.summary("not run to the end because of Ardour's own known faults")


def package_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True).stdout


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(ArdourCheck(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])).run())

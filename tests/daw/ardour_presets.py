"""The factory presets in Ardour, a part of the Ardour check (run on its base
session, with the material recorded):

- the VST3 preset files are installed where VST3 hosts look for a user's
  presets (~/.vst3/presets/VENDOR/PLUG-IN, in the check's own home);
- Ardour lists every factory preset, for the VST3 and for the LV2;
- loading one through Ardour sets each of the LV2's ports to the preset's
  value (as the VST3 preset file's state holds it);
- with the preset loaded, each format's export equals
  `grux-host render --preset --compensate-latency`, bit for bit (Ardour 7.3
  cannot load a VST3 preset file into a JUCE plug-in at all: see
  load_vst3_preset)."""

import glob
import os
import re
import shutil
import struct
import subprocess

from ardour import PRESETS_LUA, StepFailed
from audio import compare
from processes import stop

PRESET = "Drum Bus Punch"


def preset_values(path):
    """The values of a VST3 preset file's state, by parameter ID."""
    data = open(path, "rb").read()
    return {k.decode(): float(v) for k, v in re.findall(rb'id="([A-Za-z]+)" value="([-0-9.eE+]+)"', data)}


def as_float(value):
    """A value as a 32-bit float holds it, as the LV2's ports do."""
    return struct.unpack("f", struct.pack("f", value))[0]


def load_vst3_preset(check, session, preset):
    """Ardour 7.3 hangs for good when it loads a VST3 preset file into a
    plug-in whose controller reports new parameter values while it takes the
    state, as JUCE's VST3 wrapper always does: VST3Plugin::load_preset holds
    the plug-in's process lock around the load, and
    VST3PI::restartComponent, called back on the same thread, waits for that
    lock. (Later Ardour releases take no lock there.) The load gets a
    minute; if Ardour is then stuck at exactly that place, the check is
    reported as Ardour's known fault, otherwise as a failure. Returns True
    once the preset is loaded and the session saved."""
    results, ardour = check.results, check.ardour
    process, log = ardour.start_step("load", session, "VST3", preset, script=PRESETS_LUA)
    try:
        status = process.wait(60)
        lines = open(log, errors="replace").read().splitlines()
        if status == 0 and lines[-1:] == ["ok"]:
            return True
        results.fail(f"VST3: loading \"{preset}\" in Ardour: {' '.join(lines[-3:])}")
        return False
    except subprocess.TimeoutExpired:
        pass
    stack_path = os.path.join(ardour.logs, "vst3-preset-load-stack.txt")
    stack = subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread 1", "-ex", "bt 12"],
                           capture_output=True, text=True).stdout
    open(stack_path, "w").write(stack)
    stop(process, grace=2)
    if all(f in stack for f in ("VST3PI::restartComponent", "setComponentState", "VST3Plugin::load_preset")):
        results.known_fault(f"VST3: loading \"{preset}\" in Ardour hangs Ardour {check.ardour_version} in its own"
                            f" lock (load_preset -> setComponentState -> restartComponent; {stack_path})")
    else:
        results.fail(f"VST3: loading \"{preset}\" in Ardour did not finish in a minute (Ardour's main thread:"
                     f" {stack_path})")
    return False


def check_lv2_ports(check, lines, values):
    """Each of the LV2's ports that the preset sets holds the preset's value
    (Ardour's controls named as the ports, the preset's values by parameter
    ID, which are the ports' symbols)."""
    by_name = {p.name: p.symbol for p in check.lv2.controls}
    seen, wrong = set(), []
    for line in lines:
        fields = line.split("\t")
        if fields[0] != "value" or by_name.get(fields[1]) not in values:
            continue
        symbol, value = by_name[fields[1]], float(fields[2])
        seen.add(symbol)
        if as_float(value) != as_float(values[symbol]):
            wrong.append(f"{symbol}={value:g} (not {values[symbol]:g})")
    if len(seen) != len(values):
        wrong.append(f"{len(seen)} of {len(values)} ports read")
    check.results.check(f"LV2: loading \"{PRESET}\" in Ardour sets every port to its value", not wrong,
                        " ".join(wrong) or f"{len(seen)} ports")


def check_factory_presets(check, base):
    results, ardour, artefacts = check.results, check.ardour, check.artefacts
    print("== Factory presets", flush=True)
    files = artefacts["GRUX_VST3_PRESETS"]
    folder = os.path.join(check.home, ".vst3", "presets", artefacts["GRUX_PRESET_FOLDER"])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for path in glob.glob(os.path.join(files, "*.vstpreset")):
        shutil.copy(path, folder)
    expected = sorted(os.path.basename(p)[:-len(".vstpreset")] for p in glob.glob(os.path.join(files, "*.vstpreset")))

    session = check.copy_session(base, "presets-list")
    try:
        lines = ardour.step("list", session, script=PRESETS_LUA)
    except StepFailed as failure:
        results.fail(f"Ardour lists the factory presets: {failure}")
        return
    for format in ("VST3", "LV2"):
        listed = sorted(line.split(" ", 2)[2] for line in lines if line.startswith(f"preset {format} "))
        results.check(f"{format}: Ardour lists the {len(expected)} factory presets", listed == expected,
                      f"listed {listed}" if listed != expected else "all of them")

    preset_file = os.path.join(files, PRESET + ".vstpreset")
    reference = os.path.join(check.work, "preset-reference.wav")
    check.render(reference, ["--preset", preset_file])
    values = preset_values(preset_file)

    for format in ("LV2", "VST3"):
        session = check.copy_session(base, f"presets-{format}")
        if format == "VST3":
            if not load_vst3_preset(check, session, PRESET):
                continue
        else:
            try:
                lines = ardour.step("load", session, format, PRESET, script=PRESETS_LUA)
            except StepFailed as failure:
                results.fail(f"LV2: loading \"{PRESET}\" in Ardour: {failure}")
                continue
            check_lv2_ports(check, lines, values)
        label = f"{format}: with \"{PRESET}\" loaded in Ardour, the export equals grux-host render --preset"
        ardour.exported_check(results, label, session, os.path.join(check.work, f"presets-{format}.wav"),
                              lambda path: compare(path, reference, 0, check.length))

#!/usr/bin/env python3
"""The user manual's figures, made from the built plug-in.

    figures.py write --build BUILD [--manual FOLDER] [--only NAME,...]
        renders, writes each figure's numbers (CSV) and its picture into
        FOLDER/figures/ (docs/manual/ unless given), and fills the page's
        generated tables and names the build's version
    figures.py check --build BUILD [--manual FOLDER] [--only NAME,...] [--no-pictures]
        renders again and compares: the numbers with the CSV files within
        each figure's tolerance, the editor's pictures pixel by pixel
        (unless --no-pictures), the page's generated parts with the CSV
        files

The build folder's grux-artefacts.json names the programs and the presets.

Every figure comes from `grux-host render` of a generated test signal (the
editor's from grux-snapshot), so the manual shows what the plug-in does.
Drawing needs matplotlib; the check needs only numpy and PIL.
"""

import argparse
import json
import os
import sys
import tempfile
import time

import amount
import bitcrusher
import crossover
import editor
import page
import presets
import static_curves
import tables as tables_module
import time_response
import version
from plugin import Plugin

FIGURES = {
    "static": static_curves,
    "time": time_response,
    "crossover": crossover,
    "bitcrusher": bitcrusher,
    "amount": amount,
    "presets": presets,
    "editor": editor,
}


ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PRESET_TABLE = os.path.join(ROOT, "source", "presets", "FactoryPresets.h")


class Context:
    def __init__(self, artefacts, work):
        self.grux_host = artefacts["GRUX_HOST"]
        self.grux_snapshot = artefacts["GRUX_SNAPSHOT"]
        self.preset_folder = artefacts["GRUX_VST3_PRESETS"]
        self.version = artefacts["GRUX_VERSION"]
        self.preset_table = PRESET_TABLE
        self.work = work
        self.plugin = Plugin(self.grux_host, work)
        self.snapshots = {}
        self.no_pictures = False


def tolerance_of(module, name):
    return module.tolerance(name) if hasattr(module, "tolerance") else module.TOLERANCE


def measure(names, context):
    measured = {}
    for key in names:
        started = time.monotonic()
        for name, table in FIGURES[key].measure(context).items():
            measured[name] = (FIGURES[key], table)
        print(f"measured {key} in {time.monotonic() - started:.1f} s", file=sys.stderr)
    return measured


def write(measured, manual, context):
    folder = os.path.join(manual, "figures")
    os.makedirs(folder, exist_ok=True)
    by_module = {}
    for name, (module, table) in measured.items():
        with open(os.path.join(folder, name + ".csv"), "w") as out:
            out.write(table.csv_text())
        by_module.setdefault(module, {})[name] = table
    for module, made in by_module.items():
        module.draw(made, folder, context)
    fill_page(manual, context, write_back=True)


def fill_page(manual, context, write_back):
    """The page's generated tables, made from the committed CSV files;
    returns whether the page already held them. Writing back also names the
    build's version, which the check leaves aside: the release files'
    copies are given it when they are packaged."""
    folder = os.path.join(manual, "figures")
    tables = {name: tables_module.read_table(os.path.join(folder, name + ".csv"))
              for name in (presets.NAME, crossover.POINTS)}
    path = os.path.join(manual, "index.html")
    text = open(path, encoding="utf-8").read()
    made = page.filled(text, page.regions(tables, context.preset_table))
    if write_back:
        written = version.with_version(made, context.version)
        if written != text:
            with open(path, "w", encoding="utf-8") as out:
                out.write(written)
    return made == text


def check(measured, manual, context):
    folder = os.path.join(manual, "figures")
    failures = []
    for name, (module, table) in measured.items():
        path = os.path.join(folder, name + ".csv")
        if not os.path.isfile(path):
            failures.append(f"{name}: no {name}.csv in {folder}")
            continue
        # Compared as the CSV file would give it back.
        found = tables_module.differences(tables_module.read_table(path),
                                          tables_module.parse_table(table.csv_text()), tolerance_of(module, name))
        verdict = "FAIL" if found else "PASS"
        print(f"{verdict}: {name}.csv, within {tables_module.describe(tolerance_of(module, name))}")
        for line in found[:5]:
            print("    " + line)
        if found:
            failures.append(name)
    pictures = editor.name_of(editor.WIDTHS[0]) in measured and not context.no_pictures
    for width in editor.WIDTHS if pictures else ():
        name = editor.name_of(width)
        drawn = editor.annotated(context.snapshots[width], measured[name][1], width)
        share = editor.changed_share(os.path.join(folder, name + ".png"), drawn)
        ok = share <= editor.CHANGED_PIXELS_ALLOWED
        print(f"{'PASS' if ok else 'FAIL'}: {name}.png, {100 * share:.3f} % of the pixels differ "
              f"(at most {100 * editor.CHANGED_PIXELS_ALLOWED:g} % may)")
        if not ok:
            failures.append(name + ".png")
    same = fill_page(manual, context, write_back=False)
    print(f"{'PASS' if same else 'FAIL'}: the page's generated tables hold the CSV files' numbers")
    if not same:
        failures.append("index.html (run scripts/manual.sh)")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=("write", "check"))
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--manual", default=os.path.join(ROOT, "docs", "manual"))
    parser.add_argument("--no-pictures", action="store_true",
                        help="check: leave out the editor's pictures (rendered by another JUCE)")
    parser.add_argument("--only", default=",".join(FIGURES), help="figures to make: " + ", ".join(FIGURES))
    options = parser.parse_args()
    names = [n for n in options.only.split(",") if n]
    unknown = [n for n in names if n not in FIGURES]
    if unknown:
        parser.error("unknown figures: " + ", ".join(unknown))
    listing = os.path.join(options.build, "grux-artefacts.json")
    if not os.path.isfile(listing):
        sys.exit(f"figures: {options.build} has no grux-artefacts.json: configure it with CMake first")
    artefacts = json.load(open(listing))
    for key in ("GRUX_HOST", "GRUX_SNAPSHOT", "GRUX_VST3_PRESETS"):
        if not os.path.exists(artefacts.get(key, "")):
            sys.exit(f"figures: the build in {options.build} has not made {key} yet")

    with tempfile.TemporaryDirectory(prefix="grux-manual-") as work:
        context = Context(artefacts, work)
        context.no_pictures = options.no_pictures
        measured = measure(names, context)
        if options.action == "write":
            write(measured, options.manual, context)
            print(f"wrote {len(measured)} figures' numbers into {os.path.join(options.manual, 'figures')}")
            return 0
        failures = check(measured, options.manual, context)
    if failures:
        print("The manual no longer shows what the plug-in does: " + ", ".join(failures)
              + ". If the change is meant, run scripts/manual.sh and commit what it writes.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

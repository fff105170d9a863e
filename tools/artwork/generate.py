#!/usr/bin/python3
"""Regenerate the editor's artwork and fonts into resources/, and the
application icon into packaging/linux/ (and for Windows, packaging/windows/).

    /usr/bin/python3 tools/artwork/generate.py [--out DIR]

Everything is rendered in memory first and only then written, each file
through a temporary name and an atomic rename, so a failure never leaves a
half-written or partial set behind.  Output is deterministic: every random
choice comes from a fixed seed and the fonts carry a fixed build date.
"""

import argparse
import os
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import grux_sticker  # noqa: E402
import icon  # noqa: E402
import installer_art  # noqa: E402
import knob  # noqa: E402
import molv_sticker  # noqa: E402
import new_tetris  # noqa: E402
import old_block  # noqa: E402
import screw  # noqa: E402

ROOT = HERE.parent.parent
RESOURCES = ROOT / "resources"        # compiled into the plug-in
PACKAGING = ROOT / "packaging/linux"  # installed next to the Standalone app
WINDOWS = ROOT / "packaging/windows"  # the installer's icon and side picture

# file name: (maker, folder it belongs in)
OUTPUTS = {
    "knob.png": (knob.render, RESOURCES),
    "screw.png": (screw.render, RESOURCES),
    "molv-sticker.png": (molv_sticker.render, RESOURCES),
    "grux-sticker.png": (grux_sticker.render, RESOURCES),
    "new-tetris.ttf": (new_tetris.font_bytes, RESOURCES),
    "old-block.TTF": (old_block.font_bytes, RESOURCES),
    "grux.png": (icon.render, PACKAGING),
    "grux.ico": (icon.render_windows_icon, WINDOWS),
    "installer-side.bmp": (installer_art.render, WINDOWS),
}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path,
                        help="one output directory for everything (default: each file "
                             "where it belongs, resources/ or packaging/linux/)")
    args = parser.parse_args(argv)
    folders = {name: args.out or folder for name, (_, folder) in OUTPUTS.items()}
    for folder in sorted(set(folders.values())):
        if not folder.is_dir():
            print(f"generate.py: output directory {folder} does not exist",
                  file=sys.stderr)
            return 2

    rendered = {}
    for name, (make, _) in OUTPUTS.items():
        start = time.perf_counter()
        try:
            rendered[name] = make()
        except Exception as exc:  # report which piece failed, write nothing
            print(f"generate.py: failed to make {name}: {exc}", file=sys.stderr)
            return 1
        print(f"{name:18} {len(rendered[name]):8d} bytes "
              f"{time.perf_counter() - start:6.2f} s")

    for name, data in rendered.items():
        write_atomically(folders[name] / name, data)
    return 0


def write_atomically(path, data):
    fd, tmp = tempfile.mkstemp(prefix="." + path.name, dir=path.parent)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


if __name__ == "__main__":
    sys.exit(main())

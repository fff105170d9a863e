"""What the build made and where, as CMake writes it into the build folder
(grux-artefacts.json): the plug-in's identity and the artefacts' paths."""

import json
import os


def load(build):
    path = os.path.join(build, "grux-artefacts.json")
    if not os.path.isfile(path):
        raise SystemExit(f"{path} is missing: configure the build first (cmake -S . -B {build})")
    with open(path) as facts:
        return json.load(facts)

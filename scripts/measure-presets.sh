#!/usr/bin/env bash
# Measures what each factory preset does to loudness and dynamics, and prints
# the presets' tables for the README (their settings, then what each does):
#
#   scripts/measure-presets.sh [WORK-FOLDER]   (default: a new folder in /tmp)
#
# Builds grux-host, the VST3 and its preset files in build/, makes the test
# material in the work folder (espeak-ng speaks the voice), renders it through
# each preset with `grux-host render --preset`, and measures the renders
# (tools/presets/measure_presets.py says how). Takes a few minutes; not part
# of scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
work="${1:-$(mktemp -d /tmp/grux-presets.XXXXXX)}"

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
grux_install_dependencies
grux_install_packages espeak-ng sox

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target Grux_VST3 GruxPresets grux-host >/dev/null

grux_load_artefacts "$build"
echo "Work folder: $work" >&2
python3 "$root/tools/presets/measure_presets.py" "$GRUX_HOST" "$GRUX_VST3_PRESETS" "$work" \
    "$root/source/presets/FactoryPresets.h"

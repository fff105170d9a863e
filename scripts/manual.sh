#!/usr/bin/env bash
# Writes the user manual's figures from the built plug-in:
#
#   scripts/manual.sh
#
# Builds the VST3, its preset files, grux-host and grux-snapshot in build/,
# plays generated test signals through the plug-in with `grux-host render`
# (tools/manual/figures.py says which), and writes each figure and its
# numbers (CSV) into docs/manual/figures/; fills the manual's generated
# tables from those numbers; then checks the manual's links and the numbers
# it shares with the README (tests/manual/check_manual.py). The tests make
# the figures' numbers again and compare them with what this wrote, so run
# it, and commit what it writes, whenever a change is meant to move a curve.
# Takes about half a minute after the build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
manual="$root/docs/manual"

source "$root/scripts/dependencies.sh"
grux_install_dependencies
grux_install_packages "${grux_manual_packages[@]}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "${GRUX_JOBS:-$(nproc)}" --target Grux_VST3 GruxPresets grux-host grux-snapshot

# Debian's Python, which has Debian's numpy and matplotlib.
/usr/bin/python3 "$root/tools/manual/figures.py" write --build "$build" --manual "$manual"
/usr/bin/python3 "$root/tests/manual/check_manual.py" "$manual" --readme "$root/README.md"
echo "The manual: $manual/index.html"

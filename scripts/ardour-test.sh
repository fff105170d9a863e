#!/usr/bin/env bash
# GRUX! in a real DAW: Ardour 7, headless and in its own window on a virtual
# display, and jalv. Installs what the check needs (Ardour, jalv, JACK, sox,
# xdotool, ImageMagick, gdb), builds the plug-in and grux-host, and runs
# tests/daw/ardour_check.py, which says what it checks, in a home folder of
# its own: nothing of the user's Ardour or JACK setup is read or changed.
#
# Usage: scripts/ardour-test.sh [WORK-FOLDER]   (default: a new folder in /tmp)
# Takes about seven minutes; not part of scripts/test.sh. Exits non-zero if
# any check failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
work="$(realpath -m "${1:-$(mktemp -d /tmp/grux-ardour.XXXXXX)}")"

source "$root/scripts/dependencies.sh"
grux_packages+=(ardour sox xdotool x11-apps x11-utils imagemagick jalv jackd2 gdb)
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --parallel "${GRUX_JOBS:-$(nproc)}" --target Grux_VST3 Grux_LV2 grux-host GruxPresets

# Debian's Python, whatever python3 comes first on the PATH.
exec /usr/bin/python3 "$root/tests/daw/ardour_check.py" "$build" "$work"

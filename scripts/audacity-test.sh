#!/usr/bin/env bash
# GRUX! in Audacity 3 (Debian's build hosts LV2, not VST3), in its own window
# on a virtual display, driven through its scripting module. Installs what
# the check needs (Audacity, sox, xdotool, ImageMagick), builds the plug-in
# and grux-host, and runs tests/daw/audacity_check.py, which says what it
# checks, in a home folder of its own with only the built LV2 on Audacity's
# LV2 path: nothing of the user's Audacity setup is read or changed.
#
# Usage: scripts/audacity-test.sh [WORK-FOLDER]   (default: a new folder in /tmp)
# Takes a few minutes (Audacity looks at every plug-in on the machine at its
# first start); not part of scripts/test.sh. Exits non-zero if any check
# failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
work="$(realpath -m "${1:-$(mktemp -d /tmp/grux-audacity.XXXXXX)}")"

source "$root/scripts/dependencies.sh"
grux_packages+=(audacity sox xdotool imagemagick)
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --parallel "${GRUX_JOBS:-$(nproc)}" --target Grux_VST3 Grux_LV2 grux-host

# Debian's Python, whatever python3 comes first on the PATH.
exec /usr/bin/python3 "$root/tests/daw/audacity_check.py" "$build" "$work"

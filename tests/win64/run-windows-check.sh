#!/usr/bin/env bash
# The Windows check: cross-builds the Windows VST3 and the Windows builds of
# grux-host and grux-snapshot (scripts/build-windows.sh), then runs
# grux_windows_tests from the Linux build in LINUX_BUILD: the module's
# exports and version resource, renders and an editor snapshot under Wine
# compared with the Linux build's, and damaged component states given to
# the Windows module's state calls under Wine.
#
#   tests/win64/run-windows-check.sh LINUX_BUILD
#
# Exits 77 (skipped) when the cross toolchain or Wine is missing and cannot
# be installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
linux_build="$(cd "$1" && pwd)"
windows_build="${GRUX_WINDOWS_BUILD_DIR:-$root/build-windows}"
wine="/usr/lib/wine/wine64"

source "$root/scripts/dependencies.sh"
if ! grux_install_windows_dependencies >"$linux_build/windows-packages.log" 2>&1; then
    cat "$linux_build/windows-packages.log"
fi
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ ! -x "$wine" ]; then
    echo "Windows check skipped: needs the mingw-w64 cross compiler and Wine's 64-bit loader" \
        "(packages ${grux_windows_packages[*]}), which could not be installed here"
    exit 77
fi

GRUX_WINDOWS_BUILD_DIR="$windows_build" "$root/scripts/build-windows.sh" grux-host grux-snapshot grux-vst3-state-probe

# Wine in a prefix of the check's own, made once and kept in the build
# folder. No Mono or Gecko prompts, no debug chatter.
export WINEPREFIX="$windows_build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# One Wine server, and the services a Windows session starts, for the whole
# run: started here, apart from the tests, so that none of them holds a test's
# output pipe open (one left running by an earlier run is ended first).
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making a Wine prefix in $WINEPREFIX"
fi
"$wine" wineboot --init >"$windows_build/wineboot.log" 2>&1 || {
    cat "$windows_build/wineboot.log"
    exit 1
}

source "$windows_build/grux-artefacts.sh"
GRUX_WINDOWS_BUILD="$windows_build" GRUX_WINDOWS_VST3="$GRUX_VST3_BUNDLE" GRUX_WINDOWS_VST3_MODULE="$GRUX_VST3_MODULE" \
    GRUX_WINE="$wine" "$linux_build/tests/grux_windows_tests" --gtest_brief=1

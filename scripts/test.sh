#!/usr/bin/env bash
# Runs every test: installs what is missing, builds everything (plug-in,
# tools, tests, benchmarks), runs the test suite, runs the unit tests again
# in an AddressSanitizer build, then cross-builds the Windows VST3 and checks
# it under Wine. Safe to run again: only what changed is rebuilt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
asan_build="${GRUX_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${GRUX_JOBS:-$(nproc)}"
export GRUX_JOBS="$jobs"

source "$root/scripts/dependencies.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$jobs"
# Editors and windows need a display; a virtual one is enough.
xvfb-run -a ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

# Out-of-bounds reads and leaks in the plug-in's own code (the state loader's
# fuzzing, the editor's controls and windows) fail this run.
cmake -S "$root" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRUX_SANITIZER=address
cmake --build "$asan_build" --parallel "$jobs" --target grux_tests grux_editor_tests
ASAN_OPTIONS=detect_leaks=1 xvfb-run -a "$asan_build/tests/grux_tests" --gtest_brief=1
ASAN_OPTIONS=detect_leaks=1 xvfb-run -a "$asan_build/tests/grux_editor_tests" --gtest_brief=1

# The Windows VST3: cross-built into build-windows/, its module file checked,
# and its audio and editor under Wine compared with this build's. Skipped,
# saying why, only where the cross toolchain or Wine cannot be installed.
windows_status=0
"$root/tests/windows/run-windows-check.sh" "$build" || windows_status=$?
if [ "$windows_status" -ne 0 ] && [ "$windows_status" -ne 77 ]; then
    exit "$windows_status"
fi

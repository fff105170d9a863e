#!/usr/bin/env bash
# Runs every test: installs what is missing, builds everything (plug-in,
# tools, tests, benchmarks), runs the test suite, then runs the unit tests
# again in an AddressSanitizer build. Safe to run again: only what changed is
# rebuilt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
asan_build="${GRUX_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${GRUX_JOBS:-$(nproc)}"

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

#!/usr/bin/env bash
# Runs every test: installs what is missing, builds everything (plug-in,
# tools, tests, benchmarks), runs the test suite, then the engine, processor
# and editor tests again with AddressSanitizer and UndefinedBehaviorSanitizer,
# a few seconds of each fuzz target, the thread test with ThreadSanitizer,
# then cross-builds the Windows VST3 and checks it under Wine, cross-builds
# for 64-bit ARM and checks it under QEMU, and finally
# makes the release files and checks each on a clean target. Safe to run
# again: only what changed is rebuilt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
sanitizer_build="${GRUX_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
thread_build="${GRUX_THREAD_BUILD_DIR:-$root/build-tsan}"
jobs="${GRUX_JOBS:-$(nproc)}"
export GRUX_JOBS="$jobs"

source "$root/scripts/dependencies.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$jobs"
# Editors and windows need a display; a virtual one is enough.
xvfb-run -a ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
# setup.sh as a user runs it, twice, in a scratch HOME: a preset the user
# saved beside the factory presets survives, and an uninstall leaves it alone.
"$root/tests/package/check-setup.sh" "$build"

# Out-of-bounds reads, leaks and undefined behaviour in the plug-in's own
# code (the state loader's fuzzing, the editor's controls and windows), then
# a few seconds of each fuzz target (the processor's, and one at each door:
# the built VST3 and LV2 modules, grux-host's preset and audio files), in one
# Clang build with both sanitizers.
source "$root/scripts/sanitizers.sh"
grux_configure_sanitizer_build "$sanitizer_build"
cmake --build "$sanitizer_build" --parallel "$jobs" \
    --target grux_engine_tests grux_processor_tests grux_editor_tests grux_fuzz_targets
"$sanitizer_build/tests/grux_engine_tests" --gtest_brief=1
xvfb-run -a "$sanitizer_build/tests/grux_processor_tests" --gtest_brief=1
xvfb-run -a "$sanitizer_build/tests/grux_editor_tests" --gtest_brief=1
ctest --test-dir "$sanitizer_build" -R '^fuzz_' --output-on-failure

# Data races: the audio thread, automation, state and the editor all at once.
grux_configure_thread_sanitizer_build "$thread_build"
cmake --build "$thread_build" --parallel "$jobs" --target grux_thread_tests
"$thread_build/tests/grux_thread_tests" --gtest_brief=1

# The Windows VST3: cross-built into build-windows/, its module file checked,
# and its audio and editor under Wine compared with this build's. Skipped,
# saying why, only where the cross toolchain or Wine cannot be installed.
windows_status=0
"$root/tests/win64/run-windows-check.sh" "$build" || windows_status=$?
if [ "$windows_status" -ne 0 ] && [ "$windows_status" -ne 77 ]; then
    exit "$windows_status"
fi

# 64-bit ARM: cross-built into build-arm64/, checked for fused multiply-adds
# (with an x86-64-v3 VST3), its tests run and its renders compared with this
# build's under QEMU. Skipped, saying why, only where the cross toolchain or
# the emulator cannot be installed. On a display of its own: JUCE connects
# to display :0 when none is set, and another one's going away ends it.
arm64_status=0
xvfb-run -a "$root/tests/arm/run-arm64-check.sh" "$build" || arm64_status=$?
if [ "$arm64_status" -ne 0 ] && [ "$arm64_status" -ne 77 ]; then
    exit "$arm64_status"
fi

# The release files, made from the builds above into dist/, each installed
# and removed on a clean target: the .deb in a scratch root, the Windows
# installer in a new Wine prefix (about a minute and a half).
if [ "$windows_status" -eq 77 ]; then
    echo "Package check skipped: the release files need the Windows build"
else
    "$root/scripts/package.sh" --check
fi

#!/usr/bin/env bash
# The long fuzzing run: each fuzz target (the state loader, and a host's
# doings: parameters, blocks, preparations) for the given seconds (default
# 600), built with Clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# starting from the committed seed corpus. Inputs that crash are left in
# the working folder as crash-* files. A few seconds of each run with the
# tests.
#
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
seconds="${1:-600}"

source "$root/scripts/dependencies.sh"
grux_install_dependencies
source "$root/scripts/sanitizers.sh"

grux_configure_sanitizer_build "$build"
cmake --build "$build" --target grux_fuzz_state grux_fuzz_processing

for target in state processing; do
    echo "== fuzz_$target for $seconds s"
    "$root/tests/fuzz/run-fuzzer.sh" "$build/tests/grux_fuzz_$target" "$root/tests/fuzz/corpus/$target" "$seconds"
done

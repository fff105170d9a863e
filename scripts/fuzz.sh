#!/usr/bin/env bash
# The long fuzzing run: each fuzz target (or those named) for the given
# seconds (default 600), one after the other, built with Clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from its
# committed seed corpus in tests/fuzz/corpus/NAME. The targets: state and
# processing (the processor), vst3_module and lv2_plugin (the built plug-ins
# through their entry points), vst3_preset and audio_file (grux-host's
# readers). GRUX_FUZZ_OPTIONS passes more libFuzzer options, such as
# "-fork=3 -seed=0" for three processes and a fresh seed. Inputs that crash
# are left in the working folder as crash-* files. A few seconds of each run
# with the tests.
#
#   scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"
seconds="${1:-600}"
shift $(($# > 0 ? 1 : 0))

source "$root/scripts/dependencies.sh"
grux_install_dependencies
source "$root/scripts/sanitizers.sh"

grux_configure_sanitizer_build "$build"
cmake --build "$build" --parallel "${GRUX_JOBS:-$(nproc)}" --target grux_fuzz_targets

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for program in "$build"/tests/grux_fuzz_*; do
        names+=("${program##*/grux_fuzz_}")
    done
fi

for name in "${names[@]}"; do
    program="$build/tests/grux_fuzz_$name"
    if [ ! -x "$program" ]; then
        echo "fuzz.sh: no fuzz target '$name' in $build/tests" >&2
        exit 2
    fi
    echo "== fuzz_$name for $seconds s"
    # shellcheck disable=SC2086 # the options are words of their own
    bash "$root/tests/fuzz/run-fuzzer.sh" "$program" "$root/tests/fuzz/corpus/$name" "$seconds" ${GRUX_FUZZ_OPTIONS:-}
done

#!/usr/bin/env bash
# The long soak: an hour of audio (or the minutes given) through the built
# VST3, with every parameter, the bypass, the block size and the sample rate
# moving at random, and input at random levels with the odd sample that is
# not a number. Fails on the first sample that is not finite or louder than
# the settings allow, and when the process keeps taking memory. Two minutes
# of it run with the tests.
#
#   scripts/soak.sh [MINUTES] [SEED]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"

source "$root/scripts/dependencies.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --target grux_soak
"$build/tests/grux_soak" --minutes "${1:-60}" --seed "${2:-1}"

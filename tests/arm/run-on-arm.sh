#!/usr/bin/env bash
# Cross-builds the lane check for 64-bit ARM (NEON) and runs it under the
# user-mode emulator. Exits 77 (skipped) when the cross compiler or the
# emulator is not installed.
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

compiler="$(command -v aarch64-linux-gnu-g++ || true)"
emulator="$(command -v qemu-aarch64 || command -v qemu-aarch64-static || true)"
if [ -z "$compiler" ] || [ -z "$emulator" ]; then
    echo "skipped: needs aarch64-linux-gnu-g++ and qemu-aarch64 (packages g++-aarch64-linux-gnu, qemu-user)"
    exit 77
fi

"$compiler" -std=c++17 -O2 -ffp-contract=off -I"$source_dir/source" \
    "$source_dir/tests/arm/LanesAgreeCheck.cpp" -o "$work/lanes-check"
"$emulator" -L /usr/aarch64-linux-gnu "$work/lanes-check"

#!/usr/bin/env bash
# Measures the engine alone (Google Benchmark), the whole plug-in in both
# formats through the command-line host and the editor, all in one run so
# that the figures compare. Any further plug-in bundle or LV2 URI given as an argument is
# measured the same way, next to ours.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
seconds="${GRUX_BENCH_SECONDS:-20}"
rate=48000
block=512

source "$root/scripts/dependencies.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --target grux_engine_bench grux_editor_bench grux-host Grux_VST3 Grux_LV2

echo "== Engine alone (stereo, $rate Hz, blocks of $block; realtime = seconds of audio per CPU second)"
"$build/bench/grux_engine_bench" --benchmark_filter='defaultSettingsBench/2/512' 2>/dev/null | grep -E 'Bench'

artefacts="$build/Grux_artefacts/Release"
plugins=(
    "GRUX (VST3)|$artefacts/VST3/GRUX.vst3"
    "GRUX (LV2)|$artefacts/LV2/GRUX.lv2"
)
for extra in "$@"; do
    plugins+=("$extra|$extra")
done

echo
echo "== Whole plug-ins through grux-host bench ($seconds s of stereo noise, $rate Hz, blocks of $block, default settings)"
printf '%-34s %16s %12s %12s\n' "plug-in" "realtime factor" "p50 block" "p99 block"
for entry in "${plugins[@]}"; do
    name="${entry%%|*}"
    plugin="${entry#*|}"
    if ! out="$("$build/tools/grux-host" bench --plugin "$plugin" --seconds "$seconds" --rate "$rate" \
                --block-size "$block" 2>&1)"; then
        printf '%-34s %s\n' "$name" "failed: $out"
        continue
    fi
    factor="$(sed -n 's/^Realtime factor: *\([0-9.]*\).*/\1/p' <<< "$out")"
    p50="$(sed -n 's/^Block time: *p50 \([0-9.]* us\).*/\1/p' <<< "$out")"
    p99="$(sed -n 's/.*p99 \([0-9.]* us\).*/\1/p' <<< "$out")"
    printf '%-34s %16s %12s %12s\n' "$name" "$factor" "$p50" "$p99"
done

echo
echo "== Editor (message thread): opening, one full repaint, and the open window's share of a core"
editor_bench=("$build/bench/grux_editor_bench")
if [ -z "${DISPLAY:-}" ]; then
    editor_bench=(xvfb-run -a "${editor_bench[@]}")
fi
"${editor_bench[@]}" 2>/dev/null | grep -E 'Bench'

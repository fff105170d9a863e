#!/usr/bin/env bash
# Measures, all in one run so that the figures compare: the engine alone
# (Google Benchmark, through each instruction set), the whole plug-in in both
# formats through the command-line host next to three ordinary multiband
# compressors from Debian (installed if missing), and the editor. Any further
# plug-in bundle or LV2 URI given as an argument is measured the same way.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
seconds="${GRUX_BENCH_SECONDS:-20}"
rate=48000
block=512

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --target grux_engine_bench grux_editor_bench grux-host Grux_VST3 Grux_LV2

# The engine alone, pinned to one core (the last, or GRUX_BENCH_CORE) so that
# the scheduler does not move it between cores, five repetitions, medians.
core="${GRUX_BENCH_CORE:-$(($(nproc) - 1))}"
pin=()
if command -v taskset >/dev/null; then
    pin=(taskset -c "$core")
fi
echo "== Engine alone (arguments: channels/block size/path/rate; realtime = seconds of audio per CPU second;"
echo "   paths: 0 plain C++, 1 four lanes, 2 AVX2, -1 the fastest; crossoverAlone = the two low-passes on their own;"
echo "   ${pin[*]:-unpinned}, medians of 5)"
engine="$("${pin[@]}" "$build/bench/grux_engine_bench" \
    --benchmark_filter='(defaultSettings|busySettings|automatedCrossover)Bench|crossoverAlone|engineRatios' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'Bench.*_median')"
grep -v engineRatios <<< "$engine"
# The ratios that say how close the engine runs to its crossover's speed, and
# what an automated crossover costs: engineRatiosBench times the engine, the
# engine with a moving crossover and the crossover alone in turns, so that
# the processor's changing clock weighs on all three alike.
awk '/^engineRatiosBench/ { split ($1, name, /[\/_]/); e = a = ""
       for (i = 1; i <= NF; ++i) { if ($i ~ /^engineOfCrossover=/) e = substr ($i, 19); if ($i ~ /^automatedCost=/) a = substr ($i, 15) }
       printf "path %s: engine at %.3f of crossoverAlone; an automated crossover costs %.2f times the steady settings\n", name[2], e, a }' <<< "$engine"

# Ordinary multiband compressors from Debian, measured next to ours in the
# same run: each is an LV2 URI and the settings that switch all its bands on.
grux_install_packages zam-plugins lsp-plugins-lv2 calf-plugins sox

# A peer's settings count only when they move its output: two seconds of
# noise rendered with them and without must differ (grux-host already
# refuses a setting the plug-in does not hold).
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
sox -n -r "$rate" -c 2 -b 32 -e floating-point "$scratch/noise.wav" synth 2 whitenoise vol 0.5
settings_move_output() { # plugin settings...
    "$GRUX_HOST" render "$scratch/noise.wav" "$scratch/with.wav" --plugin "$1" "${@:2}" >/dev/null 2>&1 &&
        "$GRUX_HOST" render "$scratch/noise.wav" "$scratch/without.wav" --plugin "$1" >/dev/null 2>&1 &&
        ! cmp -s "$scratch/with.wav" "$scratch/without.wav"
}

grux_load_artefacts "$build"
plugins=(
    "$GRUX_BUNDLE_NAME (VST3)|$GRUX_VST3_BUNDLE|"
    "$GRUX_BUNDLE_NAME (LV2)|$GRUX_LV2_BUNDLE|"
    "ZaMultiCompX2, 3 bands on|urn:zamaudio:ZaMultiCompX2|--set sym:toggle1=1 --set sym:toggle2=1 --set sym:toggle3=1"
    "LSP mb_compressor_stereo, 3 bands|http://lsp-plug.in/plugins/lv2/mb_compressor_stereo|--set sym:mode=0 --set sym:cbe_6=0 --set sym:cr_0=4 --set sym:cr_2=4 --set sym:cr_4=4"
    "Calf MultibandCompressor, 4 bands|http://calf.sourceforge.net/plugins/MultibandCompressor|--set sym:bypass0=0 --set sym:bypass1=0 --set sym:bypass2=0 --set sym:bypass3=0"
)
for extra in "$@"; do
    plugins+=("$extra|$extra|")
done

echo
echo "== Whole plug-ins through grux-host bench ($seconds s of stereo noise, $rate Hz, blocks of $block, default settings;"
echo "   idle = the process's share of a core while the plug-in stays loaded and processes nothing;"
echo "   output level = against the input: a plug-in that did not change its input, or whose settings did not"
echo "   change its output, gets no figure)"
printf '%-36s %16s %12s %12s %10s %14s\n' "plug-in" "realtime factor" "p50 block" "p99 block" "idle" "output level"
for entry in "${plugins[@]}"; do
    IFS='|' read -r name plugin settings <<< "$entry"
    # shellcheck disable=SC2086 # the settings are several words on purpose
    if [ -n "$settings" ] && ! settings_move_output "$plugin" $settings; then
        printf '%-36s %s\n' "$name" "no figure: its output is the same without the settings given ($settings)"
        continue
    fi
    # shellcheck disable=SC2086 # the settings are several words on purpose
    if ! out="$("$GRUX_HOST" bench --plugin "$plugin" --seconds "$seconds" --rate "$rate" \
                --block-size "$block" --idle 5 $settings 2>&1)"; then
        printf '%-36s %s\n' "$name" "failed: $out"
        continue
    fi
    # A figure counts only when the plug-in did the work: a plug-in whose
    # output is its input (at any delay) was measured doing nothing.
    change="$(sed -n 's/^Change: *\(.*\)$/\1/p' <<< "$out")"
    if [ -z "$change" ] || [[ "$change" == *"the output is the input unchanged"* ]]; then
        printf '%-36s %s\n' "$name" "no figure: with these settings it did not change its input (${change:-no comparison})"
        continue
    fi
    factor="$(sed -n 's/^Realtime factor: *\([0-9.]*\).*/\1/p' <<< "$out")"
    p50="$(sed -n 's/^Block time: *p50 \([0-9.]* us\).*/\1/p' <<< "$out")"
    p99="$(sed -n 's/.*p99 \([0-9.]* us\).*/\1/p' <<< "$out")"
    idle="$(sed -n 's/^Idle: *\([0-9.]*\) %.*/\1 %/p' <<< "$out")"
    level="$(sed -n 's/.*output level \([-0-9.inf]* dB\).*/\1/p' <<< "$out")"
    printf '%-36s %16s %12s %12s %10s %14s\n' "$name" "$factor" "$p50" "$p99" "$idle" "$level"
done

echo
echo "== Editor (message thread): opening, one full repaint, and the open window's share of a core"
editor_bench=("$build/bench/grux_editor_bench")
if [ -z "${DISPLAY:-}" ]; then
    editor_bench=(xvfb-run -a "${editor_bench[@]}")
fi
"${editor_bench[@]}" 2>/dev/null | grep -E 'Bench'

#!/usr/bin/env bash
# The 64-bit ARM check: cross-builds GRUX! for aarch64 (scripts/build-arm64.sh)
# with the engine's and the processor's tests, and an x86-64 VST3 for
# processors with fused multiply-adds (-march=x86-64-v3), then checks
#
# - that no binary of either holds a fused multiply-add;
# - that what the ARM build wrote through the emulator (the LV2 description
#   and presets, the VST3 preset files) is the native build's, byte for byte;
# - the engine's and the processor's tests, run under QEMU;
# - that the ARM VST3 (through the ARM grux-host) and the ARM LV2 (through
#   lilv's lv2apply for ARM) render bit for bit what the native build in
#   NATIVE_BUILD renders: several settings, a preset, mono, 44.1 kHz, block
#   sizes from 16 to 4096, subnormal input.
#
#   xvfb-run -a tests/arm/run-arm64-check.sh NATIVE_BUILD
#
# (grux-host needs no display, but JUCE connects to display :0 when none is
# set, and another program's display going away there would end it.)
#
# Exits 77 (skipped) when the cross compiler or the emulator is missing and
# cannot be installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="$(cd "$1" && pwd)"
arm_build="${GRUX_ARM64_BUILD_DIR:-$root/build-arm64}"
fma_build="${GRUX_X86_64_V3_BUILD_DIR:-$root/build-x86-64-v3}"
jobs="${GRUX_JOBS:-$(nproc)}"

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
if ! grux_install_arm64_dependencies >"$native/arm64-packages.log" 2>&1 ||
    ! grux_install_packages sox lilv-utils >>"$native/arm64-packages.log" 2>&1; then
    cat "$native/arm64-packages.log"
fi
if ! command -v aarch64-linux-gnu-g++ >/dev/null || ! command -v qemu-aarch64-static >/dev/null ||
    ! command -v mmdebstrap >/dev/null; then
    echo "64-bit ARM check skipped: needs ${grux_arm64_packages[*]}, which could not be installed here"
    exit 77
fi

GRUX_ARM64_BUILD_DIR="$arm_build" "$root/scripts/build-arm64.sh" grux_engine_tests grux_processor_tests

# The VST3 module alone (the format of record; the other formats link the
# same library) is enough to show that no compiler call of the build makes
# fused multiply-adds on x86-64 either.
mkdir -p "$fma_build"
cmake -S "$root" -B "$fma_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRUX_BUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS=-march=x86-64-v3 -DCMAKE_CXX_FLAGS=-march=x86-64-v3 >"$fma_build/configure.log" 2>&1 || {
    cat "$fma_build/configure.log"
    exit 1
}
cmake --build "$fma_build" --parallel "$jobs" --target Grux_VST3

scratch="$(mktemp -d /tmp/grux-arm64-check.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
source "$root/tests/support/check-steps.sh"

sysroot="$arm_build/sysroot"
# What each build made: the same names, one build's values at a time.
for fact in GRUX_VST3_BUNDLE GRUX_VST3_MODULE GRUX_LV2_BUNDLE GRUX_STANDALONE GRUX_HOST GRUX_VST3_PRESETS; do
    value="$(grux_artefact "$native" "$fact")" && printf -v "native_$fact" '%s' "$value"
    value="$(grux_artefact "$arm_build" "$fact")" && printf -v "arm_$fact" '%s' "$value"
done
grux_load_artefacts "$native" # the identity
fma_module="$(grux_artefact "$fma_build" GRUX_VST3_MODULE)"
arm_lv2_module="$arm_GRUX_LV2_BUNDLE/$GRUX_BUNDLE_NAME.so"
# An ARM program run under the emulator, its loader and libraries from the sysroot.
on_arm() { qemu-aarch64-static -L "$sysroot" "$@"; }

no_fused_multiply_adds() {
    python3 "$root/tests/arithmetic/no_fused_multiply_add.py" aarch64-linux-gnu-objdump \
        "$arm_GRUX_VST3_MODULE" "$arm_lv2_module" "$arm_GRUX_STANDALONE" \
        "$arm_build/tests/grux_engine_tests" "$arm_build/tests/grux_processor_tests"
    # grux-host links Debian's libFLAC statically, built by Debian with
    # contraction on: its fused multiply-adds are in the encoder's windows
    # and LPC analysis, which a host that only reads FLAC files never runs
    # (decoding is integer arithmetic).
    python3 "$root/tests/arithmetic/no_fused_multiply_add.py" --allow FLAC__ aarch64-linux-gnu-objdump \
        "$arm_GRUX_HOST"
    python3 "$root/tests/arithmetic/no_fused_multiply_add.py" objdump "$fma_module"
}

files_written_through_the_emulator() {
    diff -r "$native_GRUX_LV2_BUNDLE" "$arm_GRUX_LV2_BUNDLE" -x '*.so'
    diff -r "$native_GRUX_VST3_PRESETS" "$arm_GRUX_VST3_PRESETS"
    echo "$(find "$arm_GRUX_LV2_BUNDLE" -name '*.ttl' | wc -l) LV2 description files and" \
        "$(find "$arm_GRUX_VST3_PRESETS" -name '*.vstpreset' | wc -l) VST3 preset files as the native build's"
}

# A test program under the emulator, split over the jobs (one process each).
tests_under_the_emulator() { # program
    local shards="$jobs" pids=() shard status=0
    for ((shard = 0; shard < shards; shard++)); do
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard" \
            on_arm "$1" --gtest_brief=1 >"$scratch/shard-$shard.log" 2>&1 &
        pids+=($!)
    done
    for shard in "${!pids[@]}"; do
        wait "${pids[$shard]}" || {
            status=1
            cat "$scratch/shard-$shard.log"
        }
    done
    [ "$status" -eq 0 ] || return 1
    echo "$(basename "$1"): $(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\./\1/p' "$scratch"/shard-*.log |
        awk '{ n += $1 } END { print n }') tests passed in $shards processes"
}

# The test signals: loud and quiet passages in turn, so that both directions
# of the dynamics work; stereo at 48 kHz, mono at 44.1 kHz; and a file of
# subnormal samples.
make_signals() {
    sox -R -n -r 48000 -c 2 -b 24 "$scratch/stereo.wav" synth 2 sine 90 sine 2700 tremolo 2 100 gain -3
    sox -R -n -r 44100 -c 1 -b 24 "$scratch/mono.wav" synth 1 sine 200 tremolo 3 100 gain -6
    sox -R "$scratch/stereo.wav" "$scratch/short.wav" trim 0 0.3
    PYTHONPATH="$root/tools" python3 - "$scratch/subnormal.wav" <<'PY'
import sys
from wavfiles import write_stereo_wav
frames = 24000
left = [(k % 97 - 48) * 1e-40 for k in range(frames)]
right = [1e-39 if k % 2 else -1e-45 for k in range(frames)]
write_stereo_wav(sys.argv[1], left, right, 48000)
PY
}

# The renders compared: input, then grux-host's options (split into words).
vst3_cases=(
    "stereo.wav|"
    "stereo.wav|--block-size 100 --set mode=DESTROY --set up=180 --set bitcrush=40 --set lowCrossover=300"
    "stereo.wav|--block-size 4096 --set mode=PUNCH --set down=150 --set amount=35 --set highCrossover=5000"
    "stereo.wav|--block-size 16 --set output=-7.5 --set lowGain=4 --set midGain=-3 --set highGain=2"
    "mono.wav|--block-size 333 --set mode=DESTROY --set bitcrush=100"
    "subnormal.wav|--set up=200"
)

vst3_renders_equal() {
    local i input options renders=()
    for i in "${!vst3_cases[@]}"; do
        input="${vst3_cases[$i]%%|*}" options="${vst3_cases[$i]#*|}"
        # shellcheck disable=SC2086 # the options are words
        "$native_GRUX_HOST" render "$scratch/$input" "$scratch/vst3-native-$i.wav" \
            --plugin "$native_GRUX_VST3_BUNDLE" $options >/dev/null
        # shellcheck disable=SC2086
        on_arm "$arm_GRUX_HOST" render "$scratch/$input" "$scratch/vst3-arm-$i.wav" \
            --plugin "$arm_GRUX_VST3_BUNDLE" $options >/dev/null
        cmp "$scratch/vst3-native-$i.wav" "$scratch/vst3-arm-$i.wav" ||
            die "the render of $input with '$options' differs between ARM and x86-64"
        echo "identical: $input ${options:-(defaults)}"
        renders+=("$scratch/vst3-native-$i.wav")
    done
    # ...and with each factory preset (the same files in both builds).
    local preset count=0
    for preset in "$native_GRUX_VST3_PRESETS/"*.vstpreset; do
        "$native_GRUX_HOST" render "$scratch/stereo.wav" "$scratch/preset-native.wav" \
            --plugin "$native_GRUX_VST3_BUNDLE" --preset "$preset" >/dev/null
        on_arm "$arm_GRUX_HOST" render "$scratch/stereo.wav" "$scratch/preset-arm.wav" \
            --plugin "$arm_GRUX_VST3_BUNDLE" --preset "$preset" >/dev/null
        cmp "$scratch/preset-native.wav" "$scratch/preset-arm.wav" ||
            die "the render with the preset $(basename "$preset") differs between ARM and x86-64"
        count=$((count + 1))
    done
    echo "identical: stereo.wav with each of the $count factory presets"
    rendered_something "${renders[@]:0:3}"
}

# The comparison means something only if the plug-in did the work: the
# renders are not silent, and the settings changed them.
rendered_something() { # renders...
    local peak
    peak="$(sox "$1" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')"
    awk -v peak="$peak" 'BEGIN { exit !(peak > 0.1) }' || die "the render is (nearly) silent: peak $peak"
    local other
    for other in "${@:2}"; do
        ! cmp -s "$1" "$other" || die "the settings did not change the render ($1, $other)"
    done
    echo "peak $peak at the defaults; the settings change the output"
}

# lv2apply runs the plug-in one frame at a time, slow under the emulator:
# short files.
lv2_cases=(
    "short.wav|$GRUX_LV2_URI|"
    "short.wav|$GRUX_LV2_URI|-c mode 2 -c up 180 -c bitcrush 40 -c lowCrossover 300"
    "mono.wav|$GRUX_LV2_MONO_URI|-c mode 1 -c down 150 -c output -6"
)

lv2_renders_equal() {
    local i input plugin options renders=()
    for i in "${!lv2_cases[@]}"; do
        IFS='|' read -r input plugin options <<<"${lv2_cases[$i]}"
        # shellcheck disable=SC2086
        LV2_PATH="$(dirname "$native_GRUX_LV2_BUNDLE")" lv2apply -i "$scratch/$input" -o "$scratch/lv2-native-$i.wav" \
            $options "$plugin"
        # shellcheck disable=SC2086
        LV2_PATH="$(dirname "$arm_GRUX_LV2_BUNDLE")" on_arm "$sysroot/usr/bin/lv2apply" -i "$scratch/$input" \
            -o "$scratch/lv2-arm-$i.wav" $options "$plugin"
        cmp "$scratch/lv2-native-$i.wav" "$scratch/lv2-arm-$i.wav" ||
            die "lv2apply's render of $input through $plugin with '$options' differs between ARM and x86-64"
        echo "identical: $input through $plugin ${options:-(defaults)}"
        renders+=("$scratch/lv2-native-$i.wav")
    done
    rendered_something "${renders[@]:0:2}"
}

echo "Checking the 64-bit ARM build in $arm_build against $native"
make_signals
check "no fused multiply-add in the ARM binaries or an x86-64-v3 VST3" no_fused_multiply_adds
check "the LV2 description and the VST3 presets written through the emulator are the native build's" \
    files_written_through_the_emulator
check "the engine's tests pass on ARM" tests_under_the_emulator "$arm_build/tests/grux_engine_tests"
check "the processor's tests pass on ARM" tests_under_the_emulator "$arm_build/tests/grux_processor_tests"
check "the ARM VST3 renders bit for bit as the x86-64 one (grux-host)" vst3_renders_equal
check "the ARM LV2 renders bit for bit as the x86-64 one (lv2apply)" lv2_renders_equal
check_summary arm64

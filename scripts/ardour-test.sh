#!/usr/bin/env bash
# GRUX! in a real DAW: Ardour 7, headless, on its "None (Dummy)" backend.
#
# Builds the plug-in, installs Ardour if it is missing, and then, in a home
# folder of its own (nothing of the user's Ardour setup is read or changed):
#
#  1. makes a 48 kHz session with a stereo track recorded from the backend,
#     and replaces the recorded files with test material (headless Ardour
#     cannot import a file), and scans the VST3 with Ardour's scanner
#     (Ardour finds the LV2 by itself);
#  2. exports the session dry; the export must equal the material;
#  3. for the VST3 and then the LV2: inserts GRUX!, sets parameters through
#     Ardour's controls, saves, exports; reopens the session in a new process,
#     saves, exports again; both exports must equal
#     `grux-host render --compensate-latency` with the same values, bit for
#     bit; with GRUX! bypassed the export must equal the dry one;
#  4. opens each format's session in Ardour's window on a virtual display
#     with GRUX!'s editor at the size Ardour gives it, takes a screenshot and
#     checks that the whole panel, all four corner screws, is in view.
#
# The factory presets are checked too (tests/daw/check-presets.sh): Ardour
# lists them for both formats, loading one sets the LV2's ports to its
# values, and exports with it loaded equal grux-host render --preset.
#
# Ardour's headless export crashes now and then inside Ardour, even with no
# plug-in in the session; a crashed export is retried on a fresh copy of the
# session, and only exports that exit cleanly are compared.
#
# Usage: scripts/ardour-test.sh [WORK-FOLDER]   (default: a new folder in /tmp)
# Takes a few minutes; not part of scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
work="${1:-$(mktemp -d /tmp/grux-ardour.XXXXXX)}"
session_script="$root/tests/daw/session.lua"
screenshot_script="$root/tests/daw/editor-screenshot.sh"
rate=48000
pad=24000 # half a second of silence before and after the material

# --- What the test needs ---------------------------------------------------

source "$root/scripts/dependencies.sh"
grux_packages+=(ardour sox xdotool x11-apps imagemagick)
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --parallel "${GRUX_JOBS:-$(nproc)}" --target Grux_VST3 Grux_LV2 grux-host GruxPresets

artefacts="$build/Grux_artefacts/Release"
vst3="$artefacts/VST3/GRUX.vst3"
lv2="$artefacts/LV2/GRUX.lv2"
grux_host="$build/tools/grux-host"

mkdir -p "$work"
export HOME="$work/home" # Ardour's configuration and caches, and the plug-ins it finds
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
cp -R "$vst3" "$HOME/.vst3/"
cp -R "$lv2" "$HOME/.lv2/"
echo "Work folder: $work"

failures=0
passes=0
pass() {
    echo "PASS  $*"
    passes=$((passes + 1))
}
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}

# Runs one step of session.lua; a step has finished when it printed "ok".
lua_step() { # step dir name [args...]
    local log="$work/logs/lua-$1-$(basename "$2").log"
    mkdir -p "$work/logs"
    if timeout 300 ardour7-lua "$session_script" "$@" > "$log" 2>&1 && tail -n 1 "$log" | grep -qx ok; then
        return 0
    fi
    echo "Ardour step '$1' on $2 failed; its output:" >&2
    tail -n 20 "$log" >&2
    return 1
}

# Exports a session to a 32-bit float WAV, retrying a crashed export on a
# fresh copy of the session (an export changes nothing that is kept).
export_session() { # session-dir name output
    local attempt
    for attempt in 1 2 3 4 5; do
        local copy="$work/export-copy"
        rm -rf "$copy" "$3"
        cp -R "$1" "$copy"
        if timeout 300 ardour7-export -b float -o "$3" "$copy" "$2" > "$work/logs/export.log" 2>&1 && [ -s "$3" ]; then
            rm -rf "$copy"
            return 0
        fi
        echo "  export of $(basename "$1") failed (attempt $attempt), retrying on a fresh copy" >&2
    done
    rm -rf "$copy"
    return 1
}

# The first N frames of a WAV file as raw 32-bit floats.
frames() { # file count output
    sox "$1" -t f32 "$3" trim 0 "${2}s" 2> /dev/null
}

# Compares two WAV files sample for sample over their first N frames.
same_audio() { # label a b count
    frames "$2" "$4" "$work/a.raw"
    frames "$3" "$4" "$work/b.raw"
    if [ "$(stat -c %s "$work/a.raw")" -eq $((8 * $4)) ] && cmp -s "$work/a.raw" "$work/b.raw"; then
        pass "$1 (bit for bit, $4 frames)"
    else
        local peak
        peak="$(sox -m -v 1 "$2" -v -1 "$3" -n trim 0 "${4}s" stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')"
        fail "$1 (largest difference ${peak:-unknown})"
    fi
}

# --- The session with its material -----------------------------------------

echo "== Ardour $(ardour7-lua --version 2>&1 | head -n 1)"
base="$work/base"
rm -rf "$base"
lua_step record "$base" grux 4

# The first Ardour process lists the VST3 as new and unscanned; once the
# scanner has indexed it, every later process loads it.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/GRUX.vst3"
recorded=("$base"/interchange/*/audiofiles/*.wav)
[ ${#recorded[@]} -eq 2 ] || { echo "expected two recorded files, found ${#recorded[@]}" >&2; exit 1; }
length="$(soxi -s "${recorded[0]}" 2> /dev/null)"
content=$((length - 2 * pad))

# Material with loud and quiet passages, different on each side, surrounded
# by silence so that Ardour's fades at the region's ends touch only silence.
sox -R -n -r $rate -b 32 -e floating-point -c 1 "$work/left.wav" \
    synth "${content}s" pinknoise tremolo 2 80 gain -10 pad "${pad}s" "${pad}s"
sox -R -n -r $rate -b 32 -e floating-point -c 1 "$work/right.wav" \
    synth "${content}s" sine 60:4000 synth "${content}s" brownnoise amod 3 tremolo 0.7 95 gain -8 \
    pad "${pad}s" "${pad}s"
cp "$work/left.wav" "$(printf '%s\n' "${recorded[@]}" | grep '%L.wav$')"
cp "$work/right.wav" "$(printf '%s\n' "${recorded[@]}" | grep '%R.wav$')"
sox -M "$work/left.wav" "$work/right.wav" "$work/material.wav"
echo "Material: $length frames at $rate Hz"

export_session "$base" grux "$work/dry.wav"
same_audio "dry export equals the material" "$work/dry.wav" "$work/material.wav" "$length"

# --- The factory presets -------------------------------------------------------

source "$root/tests/daw/check-presets.sh"
check_factory_presets "$base"

# --- GRUX! in both formats ---------------------------------------------------

# The same settings three ways: for Ardour's VST3 controls (normalised), for
# its LV2 controls and for grux-host (the parameters' own units).
vst3_settings=(amount=0.5 bitcrush=0.25 output=0.4375 lowGain=0.75 lowCrossover=0.5 mode=1)
unit_settings=(amount=50 bitcrush=25 output=-3 lowGain=6 lowCrossover=209.7 mode=2)

set_args=()
for setting in "${unit_settings[@]}"; do set_args+=(--set "$setting"); done
"$grux_host" render "$work/material.wav" "$work/reference.wav" --plugin "$vst3" "${set_args[@]}" \
    --compensate-latency > /dev/null

for format in VST3 LV2; do
    echo "== $format"
    session="$work/$format"
    rm -rf "$session"
    cp -R "$base" "$session"
    if [ "$format" = VST3 ]; then settings=("${vst3_settings[@]}"); else settings=("${unit_settings[@]}"); fi

    lua_step insert "$session" grux "$format" "${settings[@]}"
    grep -q "^latency 256$" "$work/logs/lua-insert-$format.log" && pass "$format: Ardour reports a latency of 256 samples" ||
        fail "$format: latency $(grep '^latency' "$work/logs/lua-insert-$format.log")"

    export_session "$session" grux "$work/$format-first.wav"
    same_audio "$format: export equals grux-host render --compensate-latency" \
        "$work/$format-first.wav" "$work/reference.wav" "$length"

    lua_step show "$session" grux
    echo "  $format parameters as Ardour's controls hold them after reopening:" \
        "$(grep -E '^[a-zA-Z]+ [-0-9.e+]+$' "$work/logs/lua-show-$format.log" | tr '\n' ' ')"
    if [ "$format" = LV2 ]; then
        echo "  (Ardour 7.3 keeps its own value for each LV2 property, 0 until Ardour sets it; the plug-in's"
        echo "   reports of its values do not reach those controls. See the README.)"
    fi

    export_session "$session" grux "$work/$format-reopened.wav"
    same_audio "$format: export after reopening and saving equals the reference" \
        "$work/$format-reopened.wav" "$work/reference.wav" "$length"

    bypassed="$work/$format-bypassed"
    rm -rf "$bypassed"
    cp -R "$session" "$bypassed"
    lua_step bypass "$bypassed" grux
    export_session "$bypassed" grux "$work/$format-bypassed.wav"
    same_audio "$format: bypassed export equals the dry export" \
        "$work/$format-bypassed.wav" "$work/dry.wav" "$length"
done

# --- The editor in Ardour's window -------------------------------------------

for format in VST3 LV2; do
    echo "== $format editor in Ardour's window"
    if "$screenshot_script" "$work/$format" grux "$work/$format-editor-in-ardour.png"; then
        pass "$format: the whole panel is in view in Ardour's plug-in window ($work/$format-editor-in-ardour.png)"
    else
        fail "$format: the panel is not whole in Ardour's plug-in window ($work/$format-editor-in-ardour.png)"
    fi
done

echo
echo "Files: $work"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]

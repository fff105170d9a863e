#!/usr/bin/env bash
# GRUX! in a real DAW: Ardour 7, headless on its "None (Dummy)" backend and in
# its own window on a virtual display; and in jalv, LV2's reference host.
#
# Builds the plug-in, installs Ardour and jalv if they are missing, and then,
# in a home folder of its own (nothing of the user's Ardour setup is read or
# changed):
#
#  1. makes a 48 kHz session with a stereo track recorded from the backend,
#     and replaces the recorded files with test material (headless Ardour
#     cannot import a file), and scans the VST3 with Ardour's scanner
#     (Ardour finds the LV2 by itself);
#  2. exports the session dry; the export must equal the material;
#  3. for the VST3 and then the LV2: inserts GRUX!, sets parameters through
#     Ardour's controls, saves, exports; reopens the session in a new process:
#     Ardour's controls must hold the values set and every other parameter's
#     default; saves, exports again; both exports must equal
#     `grux-host render --compensate-latency` with the same values, bit for
#     bit; switches every parameter's automation lane to Touch and plays,
#     touching nothing: the export, the values saved and the lanes' points
#     must stay as set; with GRUX! bypassed the export must equal the dry one;
#  4. opens each format's session in Ardour's window on a virtual display
#     with GRUX!'s editor at the size Ardour gives it, takes a screenshot and
#     checks that the whole panel, all four corner screws, is in view; then
#     drags the editor's OUTPUT knob with real mouse input while Ardour
#     writes the parameter's automation (Write mode): the lane must hold the
#     move, and the session's export must equal grux-host's render at the
#     starting value before the move (for the VST3, before the process block
#     in which it starts) and at the final value after it;
#  5. runs jalv's console on the LV2 (tests/daw/jalv-defaults.sh): it must
#     list every parameter at its default.
#
# The factory presets are checked too (tests/daw/check-presets.sh): Ardour
# lists them for both formats, loading one sets the LV2's ports to its
# values, and exports with it loaded equal grux-host render --preset.
#
# Each check prints PASS or FAIL; KNOWN marks a check that Ardour 7.3 itself
# keeps from finishing, shown to be that fault where it happens (loading a
# VST3 preset file: see check-presets.sh). The script exits non-zero if any
# check failed.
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
automation_script="$root/tests/daw/editor-automation.sh"
jalv_script="$root/tests/daw/jalv-defaults.sh"
check="$root/tests/daw/check.py"
rate=48000
pad=24000 # half a second of silence before and after the material

# --- What the test needs ---------------------------------------------------

source "$root/scripts/dependencies.sh"
grux_packages+=(ardour sox xdotool x11-apps x11-utils imagemagick jalv jackd2 gdb)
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

source "$root/tests/daw/checks.sh"
known_faults=0
# A check that cannot pass because of a fault in Ardour itself, shown to be
# that fault where it happens (see the callers).
known() {
    echo "KNOWN $*"
    known_faults=$((known_faults + 1))
}

# Runs one of check.py's checks; PASS or FAIL with what it found.
checked() { # label check-arguments...
    local label="$1" found
    shift
    if found="$(python3 "$check" "$@" 2>&1)"; then pass "$label ($found)"; else fail "$label: $found"; fi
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

# Exports a session to a 32-bit float WAV, retrying a crashed or hung export
# on a fresh copy of the session (an export changes nothing that is kept).
# An export takes some 15 seconds here; one that hangs is stopped after two
# minutes.
export_session() { # session-dir name output
    local attempt status
    for attempt in 1 2 3 4 5; do
        local copy="$work/export-copy"
        rm -rf "$copy" "$3"
        cp -R "$1" "$copy"
        status=0
        timeout 120 ardour7-export -b float -o "$3" "$copy" "$2" > "$work/logs/export.log" 2>&1 || status=$?
        if [ "$status" -eq 0 ] && [ -s "$3" ]; then
            rm -rf "$copy"
            return 0
        fi
        echo "  export of $(basename "$1") failed (attempt $attempt, status $status:" \
            "$(tail -n 1 "$work/logs/export.log")), retrying on a fresh copy" >&2
    done
    rm -rf "$copy"
    return 1
}

# The first N frames of a WAV file as raw 32-bit floats.
frames() { # file count output
    sox "$1" -t f32 "$3" trim 0 "${2}s" 2> /dev/null
}

# Compares an export with a reference sample for sample over their first N
# frames; prints what it found, and returns non-zero if they differ.
compare_audio() { # export reference count
    frames "$1" "$3" "$work/a.raw"
    frames "$2" "$3" "$work/b.raw"
    if [ "$(stat -c %s "$work/a.raw")" -eq $((8 * $3)) ] && cmp -s "$work/a.raw" "$work/b.raw"; then
        echo "bit for bit, $3 frames"
        return 0
    fi
    local peak
    peak="$(sox -m -v 1 "$1" -v -1 "$2" -n trim 0 "${3}s" stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')"
    echo "largest difference ${peak:-unknown}"
    return 1
}

# An export of a session with a written lane: until a frame it equals one
# reference, and from another frame to the end another.
compare_written() { # export reference until later-reference from
    local before after status=0
    before="$(python3 "$check" same "$1" "$2" 0 "$3" 2>&1)" || status=1
    after="$(python3 "$check" same "$1" "$4" "$5" "$length" 2>&1)" || status=1
    echo "before: $before; after: $after"
    return "$status"
}

# Exports a session and checks the export: PASS or FAIL with what COMPARE
# (a command given the export's path and then its own arguments) found.
#
# Ardour's headless export also, now and then, finishes cleanly with audio
# that a second export of the same session does not repeat: seen here, a
# whole export 16 samples early, and a few samples of garbage. The same
# export crashes with a corrupted heap with no plug-in in the session, and
# memcheck finds no invalid access in a full export with GRUX! or without.
# So a check that fails on a clean export is run once more on a new export
# from a fresh copy; only a difference that the second export shows too is a
# failure, and what the first export showed is printed either way, so that a
# fault of ours that comes and goes still shows.
exported_check() { # label session output compare [compare-arguments...]
    local label="$1" session="$2" output="$3" compare="$4" found first
    shift 4
    export_session "$session" grux "$output"
    if found="$("$compare" "$output" "$@" 2>&1)"; then
        pass "$label ($found)"
        return 0
    fi
    first="$found"
    echo "  $(basename "$output"), exported cleanly, does not match ($first); exporting again" >&2
    export_session "$session" grux "$output"
    if found="$("$compare" "$output" "$@" 2>&1)"; then
        pass "$label ($found; a first clean export did not match: $first)"
    else
        fail "$label ($found; the first export: $first)"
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

exported_check "dry export equals the material" "$base" "$work/dry.wav" compare_audio "$work/material.wav" "$length"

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
info="$work/grux-host-info.txt"
"$grux_host" info --plugin "$vst3" > "$info"

for format in VST3 LV2; do
    echo "== $format"
    session="$work/$format"
    rm -rf "$session"
    cp -R "$base" "$session"
    if [ "$format" = VST3 ]; then settings=("${vst3_settings[@]}"); else settings=("${unit_settings[@]}"); fi

    lua_step insert "$session" grux "$format" "${settings[@]}"
    grep -q "^latency 256$" "$work/logs/lua-insert-$format.log" && pass "$format: Ardour reports a latency of 256 samples" ||
        fail "$format: latency $(grep '^latency' "$work/logs/lua-insert-$format.log")"

    exported_check "$format: export equals grux-host render --compensate-latency" \
        "$session" "$work/$format-first.wav" compare_audio "$work/reference.wav" "$length"

    lua_step show "$session" grux
    checked "$format: after reopening, Ardour's controls hold the values set and every other default" \
        values "$work/logs/lua-show-$format.log" "$info" "$format" "${settings[@]}"

    exported_check "$format: export after reopening and saving equals the reference" \
        "$session" "$work/$format-reopened.wav" compare_audio "$work/reference.wav" "$length"

    # A lane switched to Touch writes the control's value as Ardour holds it,
    # so a control that does not hold the plug-in's real value (as Ardour
    # 7.3's did for an LV2 parameter described as a property: 0) sets the
    # plug-in to the wrong value.
    touched="$work/$format-touched"
    rm -rf "$touched"
    cp -R "$session" "$touched"
    lua_step touch "$touched" grux
    exported_check "$format: export after every lane was switched to Touch (nothing touched) equals the reference" \
        "$touched" "$work/$format-touched.wav" compare_audio "$work/reference.wav" "$length"
    lua_step show "$touched" grux
    checked "$format: after Touch, saving and reopening, the values are still those set" \
        values "$work/logs/lua-show-$format-touched.log" "$info" "$format" "${settings[@]}"
    checked "$format: the Touch lanes hold the values set" \
        touched "$work/logs/lua-show-$format-touched.log" "$info" "$format" "${settings[@]}"

    bypassed="$work/$format-bypassed"
    rm -rf "$bypassed"
    cp -R "$session" "$bypassed"
    lua_step bypass "$bypassed" grux
    exported_check "$format: bypassed export equals the dry export" \
        "$bypassed" "$work/$format-bypassed.wav" compare_audio "$work/dry.wav" "$length"
done

# --- The editor in Ardour's window -------------------------------------------

for format in VST3 LV2; do
    echo "== $format editor in Ardour's window"
    shot_log="$work/logs/editor-screenshot-$format.log"
    if "$screenshot_script" "$work/$format" grux "$work/$format-editor-in-ardour.png" > "$shot_log" 2>&1; then
        pass "$format: the whole panel is in view in Ardour's plug-in window: $(tail -n 1 "$shot_log")" \
            "($work/$format-editor-in-ardour.png)"
    else
        fail "$format: the panel is not whole in Ardour's plug-in window: $(tail -n 1 "$shot_log")" \
            "($work/$format-editor-in-ardour.png, $shot_log)"
    fi

    # Output, moved in the editor while Ardour writes its automation.
    written="$work/$format-written"
    if [ "$format" = VST3 ]; then settings=("${vst3_settings[@]}"); else settings=("${unit_settings[@]}"); fi
    initial="$(printf '%s\n' "${settings[@]}" | sed -n 's/^output=//p')"
    if ! "$automation_script" "$work/$format" grux "$written" > "$work/logs/automation-$format.log" 2>&1; then
        fail "$format: automation written from the editor: $(tail -n 1 "$work/logs/automation-$format.log")"
        continue
    fi
    lua_step show "$written" grux
    if ! move="$(python3 "$check" written "$work/logs/lua-show-$format-written.log" "$info" "$format" output "$initial" 2>&1)"; then
        fail "$format: the Output lane written in Write mode from the editor: $move"
        continue
    fi
    read -r move_starts move_ends final points initial_units <<< "$move"
    pass "$format: the OUTPUT knob dragged in the editor in Write mode wrote $points points, $initial_units dB to $final dB, frames $move_starts to $move_ends"

    final_args=()
    for setting in "${unit_settings[@]}"; do
        case "$setting" in output=*) final_args+=(--set "output=$final") ;; *) final_args+=(--set "$setting") ;; esac
    done
    "$grux_host" render "$work/material.wav" "$work/$format-written-reference.wav" --plugin "$vst3" \
        "${final_args[@]}" --compensate-latency > /dev/null
    # The VST3 takes a parameter's changes once per block, each block's last
    # value from the block's start (JUCE's VST3 wrapper does so; VST3 allows
    # it), while Ardour hands over the lane's points at their own offsets in
    # the block: the move is heard from the start of Ardour's process block
    # in which it starts. After the move, the plug-in's 30 ms ramp is given
    # 0.1 s to end.
    unchanged_until="$move_starts" before="the move"
    if [ "$format" = VST3 ]; then
        block="$(sed -n 's/^block //p' "$work/logs/lua-show-$format-written.log")"
        unchanged_until=$((move_starts - block)) before="the $block-sample block in which the move starts"
    fi
    label="$format: the export plays the written lane: before $before it equals the reference,"
    label+=" from 0.1 s after the move grux-host render at Output $final dB"
    exported_check "$label" "$written" "$work/$format-written.wav" compare_written "$work/reference.wav" "$unchanged_until" \
        "$work/$format-written-reference.wav" $((move_ends + rate / 10))
done

# --- jalv ---------------------------------------------------------------------

echo "== jalv $(dpkg-query -W -f='${Version}' jalv 2> /dev/null)"
jalv_output="$("$jalv_script" "$lv2" "$grux_host" "$vst3" 2>&1 || true)"
echo "$jalv_output"
passes=$((passes + $(grep -c '^PASS' <<< "$jalv_output" || true)))
failures=$((failures + $(grep -c '^FAIL' <<< "$jalv_output" || true)))
grep -q '^PASS\|^FAIL' <<< "$jalv_output" || fail "jalv: no check ran"

echo
echo "Files: $work"
echo "$passes passed, $failures failed, $known_faults not run to the end because of Ardour's own known faults"
[ "$failures" -eq 0 ]

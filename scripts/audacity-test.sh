#!/usr/bin/env bash
# GRUX! in Audacity 3 (Debian's build, which hosts LV2 but not VST3), in
# Audacity's own window on a virtual display, driven through Audacity's
# scripting module (mod-script-pipe).
#
# Builds the plug-in, installs Audacity if it is missing, and then, in a home
# folder of its own (nothing of the user's Audacity setup is read or changed),
# with the LV2 path holding only the built bundle:
#
#  1. starts Audacity with the bundle new to it: no "incompatible plug-in"
#     window may appear while Audacity looks at new plug-ins, and Audacity's
#     plug-in registry must list the stereo and the mono plug-in as valid and
#     enabled;
#  2. starts Audacity again with its scripting module on, imports a stereo
#     clip and exports it untouched (the export must equal the clip), applies
#     GRUX! at its default settings (Audacity 3.2 ignores LV2 parameters given
#     in a script) and exports again: the export must equal
#     `grux-host render` of the VST3, either with the 256-sample latency
#     removed or with it left in; which of the two is printed.
#
# Usage: scripts/audacity-test.sh [WORK-FOLDER]   (default: a new folder in /tmp)
# Takes a few minutes (Audacity looks at every plug-in on the machine at its
# first start); not part of scripts/test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
work="$(realpath -m "${1:-$(mktemp -d /tmp/grux-audacity.XXXXXX)}")"
rate=48000
stereo_uri=http://molv.audio/plugins/grux
mono_uri=http://molv.audio/plugins/grux-mono
# Audacity's scripting command for a plug-in is its name without spaces.
effect_command='MOLVGRUX!:'

# --- What the test needs ---------------------------------------------------

source "$root/scripts/dependencies.sh"
grux_packages+=(audacity sox xdotool imagemagick)
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-} > /dev/null
cmake --build "$build" --parallel "${GRUX_JOBS:-$(nproc)}" --target Grux_VST3 Grux_LV2 grux-host

artefacts="$build/Grux_artefacts/Release"
vst3="$artefacts/VST3/GRUX.vst3"
lv2="$artefacts/LV2/GRUX.lv2"
grux_host="$build/tools/grux-host"

# Audacity's scripting pipes have fixed names for each user
# (/tmp/audacity_script_pipe.*.UID): another Audacity of this user would
# answer our commands.
if pgrep -u "$(id -u)" -x audacity > /dev/null; then
    echo "Another Audacity runs as this user; its scripting pipes would be shared with ours. Close it first." >&2
    exit 1
fi

mkdir -p "$work"
export HOME="$work/home"
rm -rf "$HOME" "$work/audacity-temp"
mkdir -p "$HOME/.lv2" "$HOME/.config/audacity" "$work/audacity-temp" "$work/logs"
cp -R "$lv2" "$HOME/.lv2/"
export LV2_PATH="$HOME/.lv2"
config="$HOME/.config/audacity"
echo "Work folder: $work"

source "$root/tests/daw/checks.sh"

# Audacity's settings: its temporary files in the work folder, projects at
# 48 kHz, WAV files exported as 32-bit floats, and the scripting module on
# or off. A module counts as known only with its path and the time it was
# last changed, as Audacity writes them when the user enables it.
write_settings() { # scripting: 1 (on) or 0 (off)
    local module=/usr/lib/audacity/modules/mod-script-pipe.so
    cat > "$config/audacity.cfg" << CONFIG
[Directories]
TempDir=$work/audacity-temp
[SamplingRate]
DefaultProjectSampleRate=$rate
[FileFormats]
[FileFormats/ExportFormat_SF1_Type]
WAV_10000=6
[Module]
mod-script-pipe=$1
[ModulePath]
mod-script-pipe=$module
[ModuleDateTime]
mod-script-pipe=$(date -d "@$(stat -c %Y "$module")" +%Y-%m-%dT%H:%M:%S)
CONFIG
}

# A display of our own, so that nothing else draws on it.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp > "$work/logs/xvfb.log" 2>&1 &
xvfb_pid=$!
audacity_pid=""
stop_audacity() {
    [ -n "$audacity_pid" ] || return 0
    kill "$audacity_pid" 2> /dev/null || true
    wait "$audacity_pid" 2> /dev/null || true
    audacity_pid=""
}
stop() {
    stop_audacity
    kill "$xvfb_pid" 2> /dev/null || true
}
trap stop EXIT
sleep 2

# Starts Audacity and waits until its main window is up and no longer busy
# starting up or looking at plug-ins; every window title seen on the way is
# kept in the given file.
start_audacity() { # titles-file log-file
    : > "$1"
    audacity > "$2" 2>&1 &
    audacity_pid=$!
    local titles
    for _ in $(seq 1 600); do
        titles="$(xdotool search --onlyvisible --name . getwindowname %@ 2> /dev/null || true)"
        [ -z "$titles" ] || printf '%s\n' "$titles" >> "$1"
        if grep -qx Audacity <<< "$titles" && ! grep -q "starting up\|Searching for plugins" <<< "$titles"; then
            sleep 3 # windows that open right after the main window
            xdotool search --onlyvisible --name . getwindowname %@ >> "$1" 2> /dev/null || true
            return 0
        fi
        kill -0 "$audacity_pid" 2> /dev/null || { echo "Audacity ended at start-up (see $2)" >&2; return 1; }
        sleep 1
    done
    echo "Audacity's main window did not appear (see $2)" >&2
    return 1
}

# --- 1. Audacity meets the plug-in -------------------------------------------

echo "== $(dpkg-query -W -f='Audacity ${Version}' audacity 2> /dev/null)"
write_settings 0
start_audacity "$work/logs/first-start-windows.txt" "$work/logs/audacity-first-start.log"
import -window root "$work/first-start.png"
stop_audacity

# Audacity lists the plug-ins it could not load under the heading
# "Incompatible plugin(s) found", in a window titled "New Plugins".
if grep -qi "incompatible\|^New Plugins$" "$work/logs/first-start-windows.txt"; then
    fail "Audacity reports incompatible plug-ins at start-up ($work/first-start.png)"
else
    pass "no \"incompatible plug-in\" window at start-up (windows seen: $(sort -u "$work/logs/first-start-windows.txt" | paste -sd '|'))"
fi

# The registry keeps one group of lines per plug-in, its path (for an LV2
# plug-in, the URI) first.
registry_entry() { # uri
    awk -v path="Path=$1" '/^\[/ { inside = 0 } $0 == path { inside = 1 } inside' "$config/pluginregistry.cfg"
}
for uri in "$stereo_uri" "$mono_uri"; do
    entry="$(registry_entry "$uri" 2> /dev/null || true)"
    if grep -qx "Valid=1" <<< "$entry" && grep -qx "Enabled=1" <<< "$entry"; then
        pass "Audacity's plug-in registry lists $uri as valid and enabled ($(grep '^Name=' <<< "$entry"))"
    else
        fail "Audacity's plug-in registry does not list $uri as valid and enabled: $(paste -sd ' ' <<< "${entry:-no entry}")"
    fi
done

# --- 2. GRUX! applied to a stereo clip ---------------------------------------

# Material with loud and quiet passages, different on each side.
sox -R -n -r $rate -b 32 -e floating-point -c 1 "$work/left.wav" synth 3 pinknoise tremolo 2 80 gain -10 pad 0.25 0.25
sox -R -n -r $rate -b 32 -e floating-point -c 1 "$work/right.wav" \
    synth 3 sine 60:4000 synth 3 brownnoise amod 3 tremolo 0.7 95 gain -8 pad 0.25 0.25
sox -M "$work/left.wav" "$work/right.wav" "$work/material.wav"
length="$(soxi -s "$work/material.wav" 2> /dev/null)"

"$grux_host" render "$work/material.wav" "$work/grux-host-latency-removed.wav" --plugin "$vst3" \
    --compensate-latency > /dev/null
"$grux_host" render "$work/material.wav" "$work/grux-host-latency-kept.wav" --plugin "$vst3" > /dev/null

# A fresh start with the scripting module on (Audacity's temporary project
# of the first start, ended by a signal, would be offered for recovery).
rm -rf "$work/audacity-temp" && mkdir -p "$work/audacity-temp"
write_settings 1
rm -f "$work/dry.wav" "$work/grux.wav"
start_audacity "$work/logs/second-start-windows.txt" "$work/logs/audacity-second-start.log"

# The scripting module answers one client, which sends every command over one
# connection; each answer ends with "BatchCommand finished: OK" (or Failed).
python3 - "$work/logs/script.log" \
    "Import2: Filename=\"$work/material.wav\"" \
    "SelectAll:" \
    "Export2: Filename=\"$work/dry.wav\" NumChannels=2" \
    "$effect_command" \
    "Export2: Filename=\"$work/grux.wav\" NumChannels=2" << 'PY' || fail "Audacity's scripting module did not run every command (see $work/logs/script.log)"
import os, select, sys, time

log = open(sys.argv[1], "w")
uid = os.getuid()
to_name, from_name = f"/tmp/audacity_script_pipe.to.{uid}", f"/tmp/audacity_script_pipe.from.{uid}"
deadline = time.time() + 60
while not (os.path.exists(to_name) and os.path.exists(from_name)):
    if time.time() > deadline:
        sys.exit(f"no scripting pipes after a minute: is the module enabled?")
    time.sleep(0.5)
to_pipe = open(to_name, "w")
from_pipe = os.open(from_name, os.O_RDONLY)

def answer(timeout):
    text, end = b"", time.time() + timeout
    while not text.endswith(b"\n\n") or b"BatchCommand finished:" not in text:
        ready, _, _ = select.select([from_pipe], [], [], max(0.0, end - time.time()))
        if not ready:
            return None
        chunk = os.read(from_pipe, 65536)
        if not chunk:
            return None
        text += chunk
    return text.decode(errors="replace")

for command in sys.argv[2:]:
    to_pipe.write(command + "\n")
    to_pipe.flush()
    reply = answer(300)
    log.write(f"> {command}\n{reply}\n")
    log.flush()
    if reply is None or "BatchCommand finished: OK" not in reply:
        print(f"  '{command}' failed: {reply!r}")
        sys.exit(1)
PY
import -window root "$work/second-start.png"
stop_audacity

# Compares two WAV files sample for sample; prints nothing when equal, or
# why not.
compare_audio() { # a b
    PYTHONPATH="$root/tools" python3 - "$1" "$2" << 'PY'
import sys
from wavfiles import read_float_wav

a, b = read_float_wav(sys.argv[1]), read_float_wav(sys.argv[2])
if a[:2] != b[:2]:
    sys.exit(f"{a[0]} channels at {a[1]} Hz against {b[0]} at {b[1]} Hz")
if len(a[2]) != len(b[2]):
    sys.exit(f"{len(a[2]) // a[0]} frames against {len(b[2]) // b[0]}")
if a[2] != b[2]:
    worst = max(abs(x - y) for x, y in zip(a[2], b[2]))
    sys.exit(f"largest difference {worst:.3g}")
PY
}

if [ -s "$work/dry.wav" ] && why="$(compare_audio "$work/dry.wav" "$work/material.wav" 2>&1)"; then
    pass "Audacity's export of the untouched clip equals the clip ($length frames, bit for bit)"
else
    fail "Audacity's export of the untouched clip differs from the clip: ${why:-no export}"
fi

if [ ! -s "$work/grux.wav" ]; then
    fail "Audacity exported nothing after applying GRUX!"
elif removed="$(compare_audio "$work/grux.wav" "$work/grux-host-latency-removed.wav" 2>&1)"; then
    pass "GRUX! applied in Audacity equals grux-host render --compensate-latency: Audacity removes the 256-sample latency"
elif kept="$(compare_audio "$work/grux.wav" "$work/grux-host-latency-kept.wav" 2>&1)"; then
    pass "GRUX! applied in Audacity equals grux-host render with the latency left in: Audacity keeps the 256-sample delay (the clip's length stays; its last 256 processed samples are cut)"
else
    fail "GRUX! applied in Audacity equals neither grux-host render (latency removed: $removed; kept: $kept)"
fi

echo
echo "Files: $work"
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Writes automation from GRUX!'s own editor, in Ardour's window on a virtual
# display of its own: with the Output parameter's lane in Write mode and the
# transport rolling, the OUTPUT knob is dragged down with real mouse input
# (XTEST, through xdotool). Ardour then stops, switches the lane to Play and
# saves the session, which is left for the caller to examine and export.
#
# Ardour itself is driven by tests/daw/write-pass.lua, installed as one of
# Ardour's Lua callbacks in the user's Ardour settings for this run only.
#
# Usage: editor-automation.sh SESSION-DIR SESSION-NAME OUTPUT-SESSION-DIR
# Uses the HOME it is given for Ardour's settings (scripts/ardour-test.sh
# passes a private one). Exits non-zero when a step does not happen.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
session_dir="$1"
name="$2"
output="$(realpath -m "$3")"
work="$output-window"
signals="$work/signals"
drag_pixels=30 # downwards, in screen pixels

rm -rf "$output" "$work"
mkdir -p "$signals"
cp -R "$session_dir" "$output"
file="$output/$name.ardour"

source "$here/ardour-window.sh"
open_editor_on_load "$file"
write_ardour_settings

# The callback, as Ardour keeps its callbacks: the script's own state (a Lua
# chunk setting s) in base64, subscribed to every signal Ardour offers (the
# timer that fires ten times a second among them).
hooks="$HOME/.config/ardour7/ui_scripts"
python3 - "$here/write-pass.lua" "$signals" Output > "$hooks" << 'PY'
import base64, sys
source, folder, parameter = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3]
quote = lambda text: "[==[" + text + "]==]"
state = (f"s = {{}} s['n'] = {quote('GRUX write pass')} s['s'] = {quote(source)} s['f'] = {quote(source)} "
         f"s['a'] = {{}} s['a']['folder'] = {quote(folder)} s['a']['parameter'] = {quote(parameter)} ")
print('<?xml version="1.0" encoding="UTF-8"?>\n<UIScripts>\n  <ActionHooks>\n'
      f'    <LuaCallback lua="Lua 5.3" id="424242" name="GRUX write pass" signals="{"1" * 128}">'
      f'{base64.b64encode(state.encode()).decode()}</LuaCallback>\n  </ActionHooks>\n</UIScripts>')
PY
trap 'stop_ardour_window; rm -f "$hooks"' EXIT
start_ardour_window "$file" "$work"

wait_for() { # signal-file what
    for _ in $(seq 1 300); do
        [ ! -e "$signals/$1" ] || return 0
        [ ! -e "$signals/error" ] || break
        sleep 0.1
    done
    echo "Ardour did not $2: $(cat "$signals/error" 2> /dev/null || echo "see $work/ardour.log")" >&2
    return 1
}

# The OUTPUT knob's centre, on the panel as drawn at its design size of
# 900 x 1400, scaled to fit the part of the editor's window that the editor
# paints and centred in it (whether the editor fills the window is
# editor-screenshot.sh's business; here the knob only has to be hit).
read -r x y width height < <(editor_geometry)
import -window root "$work/before-drag.png"
convert "$work/before-drag.png" -crop "${width}x${height}+${x}+${y}" +repage "$work/editor.png"
read -r painted_x painted_y painted_width painted_height < <(painted_area "$work/editor.png")
read -r left top scale < <(panel_placement "$painted_width" "$painted_height")
read -r knob_x knob_y < <(awk -v x=$((x + painted_x)) -v y=$((y + painted_y)) -v l="$left" -v t="$top" \
    -v s="$scale" 'BEGIN { printf "%d %d\n", x + l + 725 * s, y + t + 623 * s }')
echo "Editor window ${width} x ${height} at ${x},${y}, painted ${painted_width} x ${painted_height}" \
    "at +${painted_x}+${painted_y}; OUTPUT knob at ${knob_x},${knob_y}"

touch "$signals/arm"
wait_for rolling "start rolling in Write mode"
sleep 1
xdotool mousemove --sync "$knob_x" "$knob_y"
sleep 0.2
xdotool mousedown 1
for _ in $(seq 1 $((drag_pixels / 2))); do
    xdotool mousemove_relative --sync -- 0 2
    sleep 0.04
done
xdotool mouseup 1
import -window root "$work/after-drag.png"
sleep 1 # the new value written for a while before the transport stops
touch "$signals/release"
wait_for saved "stop, switch the lane to Play and save"
echo "Automation written from the editor; session saved in $output"

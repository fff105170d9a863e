#!/usr/bin/env bash
# Opens an Ardour session in Ardour's own window, on a virtual display of its
# own, with GRUX!'s editor open at the size Ardour gives it; saves a
# screenshot of the editor's window and checks that the whole panel is in
# view: each of the four corner screws must be where a whole panel, scaled to
# fit the editor and centred in it, puts it.
#
# Usage: editor-screenshot.sh SESSION-DIR SESSION-NAME OUTPUT.png
# Uses the HOME it is given for Ardour's settings (scripts/ardour-test.sh
# passes a private one). Exits non-zero when the panel is not whole.
set -euo pipefail
session_dir="$1"
name="$2"
output="$3"
work="$(dirname "$output")/editor-screenshot"
screws_image="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/resources/screw.png"

rm -rf "$work"
mkdir -p "$work"
cp -R "$session_dir" "$work/session"
file="$work/session/$name.ardour"

# Ardour reopens the plug-in windows that were open when a session was saved;
# marking GRUX!'s window as open makes Ardour show the editor when it loads
# the session, at the size Ardour chooses.
route="$(grep -o '<Route [^>]* name="Material"' "$file" | sed -n 's/.* id="\([0-9]*\)".*/\1/p')"
processor="$(grep -o '<Processor id="[0-9]*" name="MOLV GRUX!"' "$file" | sed -n 's/.*id="\([0-9]*\)".*/\1/p')"
[ -n "$route" ] && [ -n "$processor" ] || {
    echo "no GRUX! on a track named Material in $file" >&2
    exit 1
}
window_state="<Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"40\" y-off=\"40\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/>"
sed -i "s#^</Session>#  <Extra>\n    <UI>\n      $window_state\n    </UI>\n  </Extra>\n</Session>#" "$file"

# Ardour's settings: no first-run wizard, and the dummy backend started at
# once instead of the audio setup dialog.
mkdir -p "$HOME/.config/ardour7"
touch "$HOME/.config/ardour7/.a7"
cat > "$HOME/.config/ardour7/config" << 'CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
CONFIG

# A display of our own, so that nothing else draws on it.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
ardour_pid=""
stop() {
    [ -z "$ardour_pid" ] || kill "$ardour_pid" 2> /dev/null || true
    sleep 1
    kill "$xvfb_pid" 2> /dev/null || true
}
trap stop EXIT
sleep 2

ardour -n -a "$file" > "$work/ardour.log" 2>&1 &
ardour_pid=$!

# Wait for the plug-in's window; a message box on the way (Ardour notes that
# the session was last run on another audio device) is answered with Return.
plugin_window=""
for _ in $(seq 1 120); do
    plugin_window="$(xdotool search --onlyvisible --name 'MOLV GRUX!' 2> /dev/null | head -n 1 || true)"
    [ -z "$plugin_window" ] || break
    if xdotool search --onlyvisible --name '^$' > /dev/null 2>&1; then xdotool key Return 2> /dev/null || true; fi
    xdotool search --onlyvisible --name . getwindowname %@ > "$work/windows.txt" 2> /dev/null || true
    sleep 1
done
[ -n "$plugin_window" ] || {
    echo "Ardour did not open GRUX!'s window; open windows: $(tr '\n' ',' < "$work/windows.txt") (see $work/ardour.log)" >&2
    exit 1
}
sleep 5 # the editor's first paint

# The editor is the largest window inside the plug-in window (below Ardour's
# own toolbar for the plug-in).
read -r x y width height < <(xwininfo -tree -id "$plugin_window" |
    sed -n 's/.*  \([0-9]\+\)x\([0-9]\+\)+[-0-9]\++[-0-9]\+  +\([-0-9]\+\)+\([-0-9]\+\)$/\3 \4 \1 \2/p' |
    sort -k3,3n -k4,4n | tail -n 1)
read -r frame_x frame_y frame_width frame_height < <(xwininfo -id "$plugin_window" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}')

import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${frame_width}x${frame_height}+${frame_x}+${frame_y}" +repage "$output"
convert "$work/screen.png" -crop "${width}x${height}+${x}+${y}" +repage "$work/editor.png"
echo "Ardour's plug-in window: ${frame_width} x ${frame_height}; the editor in it: ${width} x ${height}"

# Where a whole panel goes: scaled to fit, centred. Each corner screw is
# looked for near its place with the screw's own image at that scale (a
# normalised cross-correlation, allowing a few pixels of rounding).
read -r left top scale < <(awk -v w="$width" -v h="$height" 'BEGIN {
    s = (w / 900 < h / 1400) ? w / 900 : h / 1400
    printf "%d %d %.6f\n", int((w - 900 * s) / 2 + 0.5), int((h - 1400 * s) / 2 + 0.5), s }')
screw_size="$(awk -v s="$scale" 'BEGIN { print int(22 * s + 0.5) }')"
convert "$screws_image" -resize "${screw_size}x${screw_size}!" -background '#101110' -flatten "$work/screw.png"

missing=0
for corner in "30 31 top-left" "870 31 top-right" "30 1370 bottom-left" "870 1370 bottom-right"; do
    read -r design_x design_y label <<< "$corner"
    read -r box_x box_y < <(awk -v s="$scale" -v x="$design_x" -v y="$design_y" -v t="$screw_size" \
        -v l="$left" -v u="$top" 'BEGIN { printf "%d %d\n", l + x * s - t / 2 - 4, u + y * s - t / 2 - 4 }')
    box=$((screw_size + 8))
    convert "$work/editor.png" -crop "${box}x${box}+${box_x}+${box_y}" +repage "$work/corner-$label.png"
    match="$( (compare -metric NCC -dissimilarity-threshold 1 -subimage-search "$work/corner-$label.png" \
        "$work/screw.png" null: 2>&1 || true) | head -n 1 | sed -n 's/^\([-0-9.e]*\).*/\1/p')"
    if awk -v m="${match:-0}" 'BEGIN { exit !(m > 0.55) }'; then
        echo "  $label screw in view (match $match)"
    else
        echo "  $label screw missing (match ${match:-none})"
        missing=$((missing + 1))
    fi
done

[ "$missing" -eq 0 ]

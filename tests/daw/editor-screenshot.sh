#!/usr/bin/env bash
# Opens an Ardour session in Ardour's own window, on a virtual display of its
# own, with GRUX!'s editor open at the size Ardour gives it; saves a
# screenshot of the editor's window and checks that the whole panel is in
# view: each of the four corner screws must be where a whole panel, scaled to
# fit the editor and centred in it, puts it, and the editor must paint the
# whole window it was given. The last line printed says what was found.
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

source "$(dirname "${BASH_SOURCE[0]}")/ardour-window.sh"
open_editor_on_load "$file"
write_ardour_settings
trap stop_ardour_window EXIT
start_ardour_window "$file" "$work"

read -r x y width height < <(editor_geometry)
read -r frame_x frame_y frame_width frame_height < <(xwininfo -id "$plugin_window" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}')

import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${frame_width}x${frame_height}+${frame_x}+${frame_y}" +repage "$output"
convert "$work/screen.png" -crop "${width}x${height}+${x}+${y}" +repage "$work/editor.png"
echo "Ardour's plug-in window: ${frame_width} x ${frame_height}; the editor in it: ${width} x ${height}"

# The editor must paint the whole window Ardour gives it (where the panel's
# proportions differ from the window's, the editor fills the rest itself).
read -r painted_x painted_y painted_width painted_height < <(painted_area "$work/editor.png")
unpainted=""
if [ "$painted_width" -lt "$width" ] || [ "$painted_height" -lt "$height" ]; then
    unpainted="the editor paints only ${painted_width} x ${painted_height} (at +${painted_x}+${painted_y}) of the ${width} x ${height} window Ardour gives it"
    echo "  $unpainted"
fi

# Where a whole panel goes: scaled to fit, centred. Each corner screw is
# looked for near its place with the screw's own image at that scale (a
# normalised cross-correlation, allowing a few pixels of rounding).
read -r left top scale < <(panel_placement "$width" "$height")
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

if [ "$missing" -gt 0 ] || [ -n "$unpainted" ]; then
    echo "$missing of 4 corner screws missing where a whole panel fills the editor${unpainted:+; $unpainted}"
    exit 1
fi
echo "all four corner screws in view; the editor paints its whole ${width} x ${height} window"

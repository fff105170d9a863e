# shellcheck shell=bash
# Ardour's own window on a virtual display of its own, with GRUX!'s editor
# open: what the window checks share. Sourced; uses the HOME it is given for
# Ardour's settings (scripts/ardour-test.sh passes a private one).

# Marks GRUX!'s plug-in window as open in a session file: Ardour reopens the
# plug-in windows that were open when a session was saved, so it shows the
# editor when it loads the session, at the size Ardour chooses.
open_editor_on_load() { # session-file
    local route processor
    route="$(grep -o '<Route [^>]* name="Material"' "$1" | sed -n 's/.* id="\([0-9]*\)".*/\1/p')"
    processor="$(grep -o '<Processor id="[0-9]*" name="MOLV GRUX!"' "$1" | sed -n 's/.*id="\([0-9]*\)".*/\1/p')"
    [ -n "$route" ] && [ -n "$processor" ] || {
        echo "no GRUX! on a track named Material in $1" >&2
        return 1
    }
    local window_state="<Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"40\" y-off=\"40\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/>"
    sed -i "s#^</Session>#  <Extra>\n    <UI>\n      $window_state\n    </UI>\n  </Extra>\n</Session>#" "$1"
}

# Ardour's settings: no first-run wizard, and the dummy backend started at
# once instead of the audio setup dialog.
write_ardour_settings() {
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
}

# Starts Xvfb on a free display and Ardour on it with the session, and waits
# for GRUX!'s plug-in window; sets DISPLAY, plugin_window, and the PIDs that
# stop_ardour_window ends. A message box on the way (Ardour notes that the
# session was last run on another audio device) is answered with Return.
start_ardour_window() { # session-file log-folder
    # Xvfb picks a free display itself and names it once it takes clients
    # (on a busy machine that can take a while; Ardour started earlier
    # cannot open its window and gives up).
    local named="$2/display"
    rm -f "$named"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$named" > "$2/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 300); do
        [ ! -s "$named" ] || break
        kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.1
    done
    [ -s "$named" ] || {
        echo "Xvfb did not start (see $2/xvfb.log)" >&2
        return 1
    }
    DISPLAY=":$(head -n 1 "$named")"
    export DISPLAY

    ardour -n -a "$1" > "$2/ardour.log" 2>&1 &
    ardour_pid=$!

    plugin_window=""
    for _ in $(seq 1 120); do
        plugin_window="$(xdotool search --onlyvisible --name 'MOLV GRUX!' 2> /dev/null | head -n 1 || true)"
        [ -z "$plugin_window" ] || break
        if xdotool search --onlyvisible --name '^$' > /dev/null 2>&1; then xdotool key Return 2> /dev/null || true; fi
        xdotool search --onlyvisible --name . getwindowname %@ > "$2/windows.txt" 2> /dev/null || true
        sleep 1
    done
    [ -n "$plugin_window" ] || {
        echo "Ardour did not open GRUX!'s window; open windows: $(tr '\n' ',' < "$2/windows.txt") (see $2/ardour.log)" >&2
        return 1
    }
    sleep 5 # the editor's first paint
}

stop_ardour_window() {
    [ -z "${ardour_pid:-}" ] || kill "$ardour_pid" 2> /dev/null || true
    sleep 1
    [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2> /dev/null || true
}

# The editor's place on the screen and size: the largest window inside the
# plug-in window (below Ardour's own toolbar for the plug-in). Prints
# "X Y WIDTH HEIGHT".
editor_geometry() {
    xwininfo -tree -id "$plugin_window" |
        sed -n 's/.*  \([0-9]\+\)x\([0-9]\+\)+[-0-9]\++[-0-9]\+  +\([-0-9]\+\)+\([-0-9]\+\)$/\3 \4 \1 \2/p' |
        sort -k3,3n -k4,4n | tail -n 1
}

# Where a whole panel goes in an editor of the given size: scaled to fit and
# centred. Prints "LEFT TOP SCALE".
panel_placement() { # width height
    awk -v w="$1" -v h="$2" 'BEGIN {
        s = (w / 900 < h / 1400) ? w / 900 : h / 1400
        printf "%d %d %.6f\n", int((w - 900 * s) / 2 + 0.5), int((h - 1400 * s) / 2 + 0.5), s }'
}

# The part of an editor's window that the editor painted, from a screenshot
# of that window alone: what is left after taking away, from each side, rows
# and columns of one colour that is not the editor's margin colour (#101110,
# which the editor paints around the panel where the proportions differ).
# What nobody paints shows as one flat colour (black, or the grey of the
# host's window behind it); no row or column of the panel is flat. Prints
# "X Y WIDTH HEIGHT" within the window.
painted_area() { # window-image
    # shellcheck disable=SC2046 # the image's width and height, two words
    convert "$1" -depth 8 rgb:- | python3 -c '
import sys
width, height = int(sys.argv[1]), int(sys.argv[2])
data = sys.stdin.buffer.read()
margin = bytes((0x10, 0x11, 0x10))
pixel = lambda x, y: data[3 * (y * width + x):3 * (y * width + x) + 3]
def flat(pixels):
    pixels = list(pixels)
    return pixels[0] != margin and all(p == pixels[0] for p in pixels)
left, right, top, bottom = 0, width - 1, 0, height - 1
while left < right and flat(pixel(left, y) for y in range(height)): left += 1
while right > left and flat(pixel(right, y) for y in range(height)): right -= 1
while top < bottom and flat(pixel(x, top) for x in range(left, right + 1)): top += 1
while bottom > top and flat(pixel(x, bottom) for x in range(left, right + 1)): bottom -= 1
print(left, top, right - left + 1, bottom - top + 1)
' $(identify -format '%w %h' "$1")
}

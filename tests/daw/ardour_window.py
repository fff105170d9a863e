"""Ardour in its own window on a virtual display, with GRUX!'s editor open at
the size Ardour gives it: the screenshot check of the whole panel, and
automation written by dragging the editor's OUTPUT knob with real mouse
input (XTEST, through xdotool) while Ardour writes the lane.

Ardour's settings go to the HOME of the environment given (the check's
private one)."""

import base64
import os
import re
import shutil
import subprocess
import time

from ardour import fresh_copy
from display import VirtualDisplay
from processes import stop

HERE = os.path.dirname(os.path.abspath(__file__))
SCREW_IMAGE = os.path.join(HERE, "..", "..", "resources", "screw.png")

# The panel as the editor draws it at its design size: its size, the centres
# of its four corner screws, the screws' size, the OUTPUT knob's centre, and
# the colour the editor paints around the panel where the window's
# proportions differ from the panel's.
PANEL_WIDTH, PANEL_HEIGHT = 900, 1400
SCREWS = {"top-left": (30, 31), "top-right": (870, 31), "bottom-left": (30, 1370), "bottom-right": (870, 1370)}
SCREW_SIZE = 22
OUTPUT_KNOB = (725, 623)
MARGIN_COLOUR = bytes((0x10, 0x11, 0x10))


def run(*command, env=None):
    return subprocess.run(command, capture_output=True, text=True, env=env).stdout


def open_editor_on_load(session_file, plugin_name):
    """Marks GRUX!'s plug-in window as open in a session file: Ardour reopens
    the plug-in windows that were open when a session was saved, so it shows
    the editor when it loads the session, at the size Ardour chooses."""
    text = open(session_file).read()
    route = re.search(r'<Route [^>]* name="Material"', text)
    route_id = re.search(r' id="(\d+)"', route.group(0)) if route else None
    processor = re.search(r'<Processor id="(\d+)" name="' + re.escape(plugin_name) + '"', text)
    if not route_id or not processor:
        raise RuntimeError(f"no {plugin_name} on a track named Material in {session_file}")
    window = (f'<Window name="P-{route_id.group(1)}-{processor.group(1)}" visible="1" x-off="40" y-off="40"'
              ' x-size="-1" y-size="-1" custom-ui="1"/>')
    text = text.replace("</Session>", f"  <Extra>\n    <UI>\n      {window}\n    </UI>\n  </Extra>\n</Session>")
    open(session_file, "w").write(text)


def write_ardour_settings(home):
    """No first-run wizard, and the dummy backend started at once instead of
    the audio setup dialog."""
    folder = os.path.join(home, ".config", "ardour7")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, ".a7"), "w").close()
    with open(os.path.join(folder, "config"), "w") as config:
        config.write("""<?xml version="1.0" encoding="UTF-8"?>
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
""")


class ArdourWindow:
    """Ardour on a display of its own with a session whose GRUX! window opens
    on load; waits for that window. A message box on the way (Ardour notes
    that the session was last run on another audio device) is answered with
    Return."""

    def __init__(self, session_file, log_folder, env, plugin_name):
        self.session_file, self.logs, self.plugin_name = session_file, log_folder, plugin_name
        self.display = VirtualDisplay(os.path.join(log_folder, "xvfb.log"))
        self.base_env, self.ardour, self.window = env, None, None

    def __enter__(self):
        self.display.__enter__()
        self.env = self.display.env(self.base_env)
        with open(os.path.join(self.logs, "ardour.log"), "w") as log:
            self.ardour = subprocess.Popen(["ardour", "-n", "-a", self.session_file], stdout=log,
                                           stderr=subprocess.STDOUT, env=self.env)
        titles = ""
        for _ in range(120):
            found = run("xdotool", "search", "--onlyvisible", "--name", self.plugin_name, env=self.env).split()
            if found:
                self.window = found[0]
                break
            if run("xdotool", "search", "--onlyvisible", "--name", "^$", env=self.env).strip():
                run("xdotool", "key", "Return", env=self.env)
            titles = run("xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@", env=self.env)
            time.sleep(1)
        if not self.window:
            self.__exit__(None, None, None)
            raise RuntimeError(f"Ardour did not open GRUX!'s window; open windows: {', '.join(titles.splitlines())}"
                               f" (see {self.logs}/ardour.log)")
        time.sleep(5)  # the editor's first paint
        return self

    def __exit__(self, *_):
        stop(self.ardour)
        self.display.__exit__()

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *map(str, arguments)], env=self.env, check=True)

    def editor_geometry(self):
        """The editor's place on the screen and its size: the largest window
        inside the plug-in window (below Ardour's own toolbar for the
        plug-in). Returns (x, y, width, height)."""
        tree = run("xwininfo", "-tree", "-id", self.window, env=self.env)
        windows = [(int(x), int(y), int(w), int(h)) for w, h, x, y in
                   re.findall(r"  (\d+)x(\d+)\+[-\d]+\+[-\d]+  \+(-?\d+)\+(-?\d+)$", tree, re.M)]
        return max(windows, key=lambda g: (g[2], g[3]))

    def frame_geometry(self):
        info = run("xwininfo", "-id", self.window, env=self.env)
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)


def crop(image, geometry, output):
    """A part (x, y, width, height) of an image."""
    x, y, w, h = geometry
    subprocess.run(["convert", image, "-crop", f"{w}x{h}+{x}+{y}", "+repage", output], check=True)


def panel_placement(width, height):
    """Where a whole panel goes in an editor of the given size: scaled to fit
    and centred. Returns (left, top, scale)."""
    scale = min(width / PANEL_WIDTH, height / PANEL_HEIGHT)
    return int((width - PANEL_WIDTH * scale) / 2 + 0.5), int((height - PANEL_HEIGHT * scale) / 2 + 0.5), scale


def painted_area(image):
    """The part of an editor's window that the editor painted, from a
    screenshot of that window alone: what is left after taking away, from
    each side, rows and columns of one colour that is not the editor's margin
    colour. What nobody paints shows as one flat colour (black, or the grey
    of the host's window behind it); no row or column of the panel is flat.
    Returns (x, y, width, height) within the window."""
    width, height = map(int, run("identify", "-format", "%w %h", image).split())
    data = subprocess.run(["convert", image, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    pixel = lambda x, y: data[3 * (y * width + x):3 * (y * width + x) + 3]

    def flat(pixels):
        pixels = list(pixels)
        return pixels[0] != MARGIN_COLOUR and all(p == pixels[0] for p in pixels)

    left, right, top, bottom = 0, width - 1, 0, height - 1
    while left < right and flat(pixel(left, y) for y in range(height)):
        left += 1
    while right > left and flat(pixel(right, y) for y in range(height)):
        right -= 1
    while top < bottom and flat(pixel(x, top) for x in range(left, right + 1)):
        top += 1
    while bottom > top and flat(pixel(x, bottom) for x in range(left, right + 1)):
        bottom -= 1
    return left, top, right - left + 1, bottom - top + 1


def screw_match(editor_image, corner_image, screw_image, box):
    """How well the screw's image matches the corner of the editor: a
    normalised cross-correlation searched over the box, allowing a few
    pixels of rounding."""
    x, y, size = box
    subprocess.run(["convert", editor_image, "-crop", f"{size}x{size}+{x}+{y}", "+repage", corner_image], check=True)
    compared = subprocess.run(["compare", "-metric", "NCC", "-dissimilarity-threshold", "1", "-subimage-search",
                               corner_image, screw_image, "null:"], capture_output=True, text=True)
    match = re.match(r"^([-0-9.e]+)", compared.stderr.strip())
    return float(match.group(1)) if match else None


def check_whole_panel(session_dir, output, env, plugin_name):
    """Opens a session in Ardour's window and checks that the whole panel is
    in view in GRUX!'s editor: each corner screw where a whole panel, scaled
    to fit the editor and centred in it, puts it, and the whole window
    painted by the editor. Saves a screenshot of the plug-in window as
    OUTPUT. Returns (whole, what was found)."""
    work = os.path.join(os.path.dirname(output), "editor-screenshot")
    fresh_copy(session_dir, os.path.join(work, "session"))
    session_file = os.path.join(work, "session", "grux.ardour")
    open_editor_on_load(session_file, plugin_name)
    write_ardour_settings(env["HOME"])
    with ArdourWindow(session_file, work, env, plugin_name) as ardour:
        editor, frame = ardour.editor_geometry(), ardour.frame_geometry()
        screen = os.path.join(work, "screen.png")
        ardour.screenshot(screen)
    editor_image = os.path.join(work, "editor.png")
    crop(screen, frame, output)
    crop(screen, editor, editor_image)

    _, _, width, height = editor
    found = [f"Ardour's plug-in window: {frame[2]} x {frame[3]}; the editor in it: {width} x {height}"]
    px, py, pw, ph = painted_area(editor_image)
    unpainted = None
    if pw < width or ph < height:
        unpainted = (f"the editor paints only {pw} x {ph} (at +{px}+{py}) of the {width} x {height} window"
                     " Ardour gives it")

    left, top, scale = panel_placement(width, height)
    screw_size = int(SCREW_SIZE * scale + 0.5)
    screw_image = os.path.join(work, "screw.png")
    subprocess.run(["convert", SCREW_IMAGE, "-resize", f"{screw_size}x{screw_size}!", "-background", "#101110",
                    "-flatten", screw_image], check=True)
    missing = []
    for label, (x, y) in SCREWS.items():
        box = (int(left + x * scale - screw_size / 2 - 4), int(top + y * scale - screw_size / 2 - 4), screw_size + 8)
        match = screw_match(editor_image, os.path.join(work, f"corner-{label}.png"), screw_image, box)
        if match is None or match <= 0.55:
            missing.append(f"{label} (match {match})")

    if missing or unpainted:
        found.append(f"{len(missing)} of 4 corner screws missing where a whole panel fills the editor"
                     + (f": {', '.join(missing)}" if missing else "") + (f"; {unpainted}" if unpainted else ""))
        return False, "; ".join(found)
    found.append(f"all four corner screws in view; the editor paints its whole {width} x {height} window")
    return True, "; ".join(found)


def write_automation_from_editor(session_dir, output_dir, env, plugin_name, parameter="Output", drag_pixels=30):
    """Writes automation from GRUX!'s own editor: with the parameter's lane in
    Write mode and the transport rolling, the OUTPUT knob is dragged down with
    real mouse input. Ardour then stops, switches the lane to Play and saves
    the session into OUTPUT-DIR, left for the caller to examine and export.

    Ardour itself is driven by write-pass.lua, installed as one of Ardour's
    Lua callbacks in the (private) user's Ardour settings for this run only.
    Raises RuntimeError when a step does not happen."""
    work = output_dir + "-window"
    signals = os.path.join(work, "signals")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(signals)
    fresh_copy(session_dir, output_dir)
    session_file = os.path.join(output_dir, "grux.ardour")
    open_editor_on_load(session_file, plugin_name)
    write_ardour_settings(env["HOME"])

    hooks = os.path.join(env["HOME"], ".config", "ardour7", "ui_scripts")
    with open(hooks, "w") as out:
        out.write(callback_settings(os.path.join(HERE, "write-pass.lua"),
                                    {"folder": signals, "plugin": plugin_name, "parameter": parameter}))
    try:
        with ArdourWindow(session_file, work, env, plugin_name) as ardour:
            drag_knob(ardour, work, signals, drag_pixels)
    finally:
        os.remove(hooks)
    return f"Automation written from the editor; session saved in {output_dir}"


def callback_settings(script, arguments):
    """A Lua callback as Ardour keeps its callbacks: the script's own state (a
    Lua chunk setting s) in base64, subscribed to every signal Ardour offers
    (the timer that fires ten times a second among them)."""
    source = open(script).read()
    quote = lambda text: "[==[" + text + "]==]"
    state = (f"s = {{}} s['n'] = {quote('GRUX write pass')} s['s'] = {quote(source)} s['f'] = {quote(source)} "
             "s['a'] = {} " + "".join(f"s['a']['{key}'] = {quote(value)} " for key, value in arguments.items()))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<UIScripts>\n  <ActionHooks>\n'
            f'    <LuaCallback lua="Lua 5.3" id="424242" name="GRUX write pass" signals="{"1" * 128}">'
            f'{base64.b64encode(state.encode()).decode()}</LuaCallback>\n  </ActionHooks>\n</UIScripts>\n')


def wait_for(signals, signal, what):
    for _ in range(300):
        if os.path.exists(os.path.join(signals, signal)):
            return
        if os.path.exists(os.path.join(signals, "error")):
            break
        time.sleep(0.1)
    error = os.path.join(signals, "error")
    raise RuntimeError(f"Ardour did not {what}: "
                       + (open(error).read() if os.path.exists(error) else "see its log"))


def drag_knob(ardour, work, signals, drag_pixels):
    # The OUTPUT knob's centre on the panel as drawn at its design size,
    # scaled to fit the part of the editor's window that the editor paints
    # and centred in it (whether the editor fills the window is the
    # screenshot check's business; here the knob only has to be hit).
    x, y, width, height = ardour.editor_geometry()
    screen, editor_image = os.path.join(work, "before-drag.png"), os.path.join(work, "editor.png")
    ardour.screenshot(screen)
    crop(screen, (x, y, width, height), editor_image)
    px, py, pw, ph = painted_area(editor_image)
    left, top, scale = panel_placement(pw, ph)
    knob_x = int(x + px + left + OUTPUT_KNOB[0] * scale)
    knob_y = int(y + py + top + OUTPUT_KNOB[1] * scale)

    open(os.path.join(signals, "arm"), "w").close()
    wait_for(signals, "rolling", "start rolling in Write mode")
    time.sleep(1)
    ardour.xdotool("mousemove", "--sync", knob_x, knob_y)
    time.sleep(0.2)
    ardour.xdotool("mousedown", 1)
    for _ in range(drag_pixels // 2):
        ardour.xdotool("mousemove_relative", "--sync", "--", 0, 2)
        time.sleep(0.04)
    ardour.xdotool("mouseup", 1)
    ardour.screenshot(os.path.join(work, "after-drag.png"))
    time.sleep(1)  # the new value written for a while before the transport stops
    open(os.path.join(signals, "release"), "w").close()
    wait_for(signals, "saved", "stop, switch the lane to Play and save")

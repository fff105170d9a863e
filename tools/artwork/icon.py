"""The application icon: the panel's black knob on a signal-orange tile.

Desktops show the icon from 16 to 256 pixels, so it keeps to two shapes
that read at any size: the rounded tile in the wordmark sticker's orange
with its ink keyline, and the editor's own knob cap turned to where the
AMOUNT knob sits by default, casting a soft shadow on the tile.  The knob
is the one `knob.py` renders, rotated and filtered down, so the icon always
matches the editor.
"""

import io
import struct

import numpy as np
from PIL import Image, ImageChops, ImageFilter

import grux_sticker
import knob
from raster import downsample, hex_colour, linear_to_srgb, png_bytes, smoothstep

SIZE = 256
SS = 4                       # supersampling factor per axis for the tile
CORNER = 44.0                # tile corner radius, px
MARGIN = 6.0                 # transparent border around the tile, px
KEYLINE = (10.0, 4.0)        # inset from the tile's edge, thickness
KNOB_SIZE = 176              # knob cap diameter on the icon, px
KNOB_TURN = -45.0            # degrees clockwise from 12 o'clock, negative
SHADOW = (5, 8, 9, 0.55)     # dx, dy, blur radius (px), opacity
# The sizes Windows shows an icon at, from the title bar to the large tiles
# of Explorer, at 100 to 250 % display scaling.
WINDOWS_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def render():
    tile = Image.fromarray(_tile(), "RGBA")
    cap = _knob_cap()
    origin = ((SIZE - cap.width) // 2, (SIZE - cap.height) // 2)
    tile.alpha_composite(_shadow(cap, origin, tile.getchannel("A")))
    tile.alpha_composite(cap, origin)
    return png_bytes(np.asarray(tile))


def render_windows_icon():
    """The same icon as a Windows .ico, for the installer, the uninstaller
    and the entry in Add or remove programs: the 256-pixel image as PNG (as
    Windows keeps its large icons) and each smaller size filtered down from
    it as a 32-bit bitmap with its transparency mask, which every part of
    Windows reads."""
    full = Image.open(io.BytesIO(render())).convert("RGBA")
    images = []
    for size in WINDOWS_SIZES:
        if size == SIZE:
            images.append((size, png_bytes(np.asarray(full))))
        else:
            # Filtered with premultiplied alpha, so no dark fringe shows.
            frame = full.convert("RGBa").resize((size, size), Image.LANCZOS).convert("RGBA")
            images.append((size, _icon_bitmap(np.asarray(frame))))

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        # Width and height 0 stand for 256.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return header + entries + data


def _icon_bitmap(rgba):
    """One size of an icon as Windows stores it: a bitmap header giving twice
    the height (the colour rows, then the mask's), the colours bottom-up as
    BGRA, then one bit a pixel set where it is fully transparent."""
    size = rgba.shape[0]
    colours = rgba[::-1, :, [2, 1, 0, 3]].tobytes()
    transparent = rgba[::-1, :, 3] == 0
    row_bytes = (size + 31) // 32 * 4
    mask = b"".join(np.packbits(row).tobytes().ljust(row_bytes, b"\0") for row in transparent)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(colours) + len(mask), 0, 0, 0, 0)
    return header + colours + mask


def _tile():
    """The orange tile with an ink keyline, anti-aliased by supersampling."""
    n = SIZE * SS
    centre = (np.arange(n) + 0.5) / SS - SIZE / 2
    x, y = np.meshgrid(centre, centre)

    def rounded_square(inset, radius):
        half = SIZE / 2 - inset - radius
        qx, qy = np.abs(x) - half, np.abs(y) - half
        outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
        return outside + np.minimum(np.maximum(qx, qy), 0) - radius

    outer = rounded_square(MARGIN, CORNER)
    inset, thickness = KEYLINE
    line = rounded_square(MARGIN + inset, CORNER - inset)
    alpha = smoothstep(0.5, -0.5, outer)
    ink = smoothstep(0.5, -0.5, line) * smoothstep(-0.5, 0.5, line + thickness)
    # A little light from above, as on the panel.
    light = 1.08 - 0.16 * (y / SIZE + 0.5)
    colour = hex_colour(grux_sticker.ORANGE) * light[..., None]
    colour = colour * (1 - ink[..., None]) + hex_colour(grux_sticker.INK) * ink[..., None]
    return downsample(linear_to_srgb(colour), alpha, SS)


def _knob_cap():
    cap = Image.open(io.BytesIO(knob.render())).convert("RGBA")
    cap = cap.rotate(KNOB_TURN, resample=Image.BICUBIC, expand=False)
    scale = KNOB_SIZE / (2 * knob.RADIUS)
    size = (round(cap.width * scale), round(cap.height * scale))
    return cap.resize(size, Image.LANCZOS)


def _shadow(cap, origin, tile_alpha):
    """The cap's silhouette, offset, blurred and faint, on a canvas of the
    icon's size (so the blur is not cut off at the cap's own bounds), and
    only where the tile is."""
    dx, dy, blur, opacity = SHADOW
    alpha = Image.new("L", (SIZE, SIZE), 0)
    alpha.paste(cap.getchannel("A").point(lambda a: round(a * opacity)),
                (origin[0] + dx, origin[1] + dy))
    shadow = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    shadow.putalpha(ImageChops.multiply(alpha.filter(ImageFilter.GaussianBlur(blur)), tile_alpha))
    return shadow

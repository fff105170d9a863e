"""The side picture of the Windows installer's first and last pages: the
application icon and the two stickers on a strip of the dark panel, in the
164 x 314 pixels the installer's pages keep for it (stored as a 24-bit BMP,
the one kind of picture the installer reads)."""

import io

import numpy as np
from PIL import Image

import grux_sticker
import icon
import molv_sticker
from raster import hex_colour, linear_to_srgb

WIDTH, HEIGHT = 164, 314
PANEL = ("#2b2925", "#171612")  # the panel's dark grey, lit from above
ICON_SIZE = 120
ICON_TOP = 30
STICKER_WIDTH = 140
GRUX_TOP = 176
MOLV_TOP = 228


def render():
    strip = Image.fromarray(_panel(), "RGB").convert("RGBA")
    _place(strip, icon.render(), ICON_SIZE, ICON_TOP)
    _place(strip, grux_sticker.render(), STICKER_WIDTH, GRUX_TOP)
    _place(strip, molv_sticker.render(), STICKER_WIDTH, MOLV_TOP)
    out = io.BytesIO()
    strip.convert("RGB").save(out, format="BMP")
    return out.getvalue()


def _panel():
    top, bottom = hex_colour(PANEL[0]), hex_colour(PANEL[1])
    t = (np.arange(HEIGHT) / (HEIGHT - 1))[:, None, None]
    colour = top * (1 - t) + bottom * t
    srgb = linear_to_srgb(np.broadcast_to(colour, (HEIGHT, WIDTH, 3)))
    return np.round(srgb * 255).astype(np.uint8)


def _place(strip, png, width, top):
    """A picture scaled to `width`, centred across the strip at `top`."""
    picture = Image.open(io.BytesIO(png)).convert("RGBa")
    height = round(picture.height * width / picture.width)
    picture = picture.resize((width, height), Image.LANCZOS).convert("RGBA")
    strip.alpha_composite(picture, ((WIDTH - width) // 2, top))

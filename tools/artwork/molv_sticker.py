"""The maker's logo sticker: MOLV in heavy block capitals on cream, with
AUDIO reversed out of a signal-orange band.

Cream and orange both stand well clear of the near-black panel; the black
keyline frames the label the way a printed badge would be.
"""

from dataclasses import replace

import old_block
import sticker

WIDTH, HEIGHT = 720, 337
CREAM = "#ece3c9"
INK = "#17150f"
ORANGE = "#e0772b"

LOGO = replace(old_block.CAPS, stem=236, bar=200, corner=78, inner=34)
KEYLINE = (13.0, 4.5, 15.0)           # inset, thickness, corner radius
BAND_TOP = 236.0                      # the orange band fills the frame below


def keyline(canvas):
    inset, thickness, radius = KEYLINE
    outer = canvas.rounded_rect(inset, inset, WIDTH - inset, HEIGHT - inset, radius)
    return canvas.coverage(outer) * (1 - canvas.coverage(outer + thickness))


def band(canvas):
    inset, thickness, radius = KEYLINE
    inner = canvas.rounded_rect(inset, inset, WIDTH - inset, HEIGHT - inset,
                                radius) + thickness
    box = canvas.rounded_rect(0, BAND_TOP, WIDTH, HEIGHT, 0)
    return canvas.coverage(box) * canvas.coverage(inner + 4)


def molv_letters(canvas):
    loops, width = old_block.set_word("MOLV", LOGO, tracking=95)
    cap_px = 172
    scale = cap_px / LOGO.cap
    left = (WIDTH - width * scale) / 2
    return canvas.letters(loops, (left, 44 + cap_px), scale)


def audio_letters(canvas):
    metrics = replace(old_block.CAPS, stem=190, bar=170)
    loops, width = old_block.set_word("AUDIO", metrics, tracking=330)
    cap_px = 38
    scale = cap_px / metrics.cap
    inset, thickness, _ = KEYLINE
    bottom = HEIGHT - inset - thickness
    left = (WIDTH - width * scale) / 2
    return canvas.letters(loops, (left, (BAND_TOP + bottom) / 2 + cap_px / 2),
                          scale)


DESIGN = sticker.Design(
    width=WIDTH, height=HEIGHT, corner=22.0, margin=2.5, field=CREAM, seed=1701,
    wear=sticker.Wear(scratches=46, scuff_patches=5, chips=6),
    layers=[(keyline, INK), (band, ORANGE), (molv_letters, INK),
            (audio_letters, CREAM)],
)


def render():
    return sticker.render(DESIGN)

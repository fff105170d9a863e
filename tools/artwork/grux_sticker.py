"""The product wordmark sticker: GRUX! in slanted, extra-heavy block
capitals, black on signal orange with a cream offset print behind the
letters.

The letters are the panel typeface's drawings with thicker strokes, wider
proportions and an italic slant: the family resemblance is intended.
"""

from dataclasses import replace

import old_block
import sticker

WIDTH, HEIGHT = 768, 194
ORANGE = "#e2762a"
INK = "#15130e"
CREAM = "#efe6cc"

WORDMARK = replace(old_block.CAPS, stem=262, bar=222, corner=80, inner=30,
                   width=1.4, diagonal=1.15)
SLANT = 0.2                  # italic shear, x per unit of height
CAP_PX = 124
TRACKING = 70
SHADOW_OFFSET = (5.0, 4.0)   # cream misprint down-right of the letters
KEYLINE = (9.0, 3.5, 12.0)   # inset, thickness, corner radius


def _placement(dx=0.0, dy=0.0):
    loops, width = old_block.set_word("GRUX!", WORDMARK, TRACKING)
    scale = CAP_PX / WORDMARK.cap
    ink_width = width * scale + SLANT * CAP_PX
    left = (WIDTH - ink_width) / 2 + dx
    baseline = (HEIGHT + CAP_PX) / 2 + dy
    return loops, (left, baseline), scale


def letters(canvas):
    loops, origin, scale = _placement()
    return canvas.letters(loops, origin, scale, SLANT)


def letter_shadow(canvas):
    loops, origin, scale = _placement(*SHADOW_OFFSET)
    return canvas.letters(loops, origin, scale, SLANT)


def keyline(canvas):
    inset, thickness, radius = KEYLINE
    outer = canvas.rounded_rect(inset, inset, WIDTH - inset, HEIGHT - inset, radius)
    return canvas.coverage(outer) * (1 - canvas.coverage(outer + thickness))


DESIGN = sticker.Design(
    width=WIDTH, height=HEIGHT, corner=16.0, margin=2.5, field=ORANGE, seed=4242,
    wear=sticker.Wear(scratches=34, scuff_patches=4, chips=5, edge_band=4.5,
                     edge_loss=0.55),
    layers=[(keyline, INK), (letter_shadow, CREAM), (letters, INK)],
)


def render():
    return sticker.render(DESIGN)

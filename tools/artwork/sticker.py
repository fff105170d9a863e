"""Printed vinyl stickers that have lived on a panel for a while.

A sticker is a die-cut shape with printed ink layers on a white vinyl
substrate.  Wear is modelled as ink loss, which exposes the substrate:
ragged along the die-cut edge where fingers and cases rub, in sparse
specks, and along scratches.  On top come a fine grain, a little grime
toward the edge, the lit and shaded rims of the vinyl's thickness, and a
faint diagonal sheen of the laminate.  All randomness comes from one seeded
generator, so a design always renders to the same pixels.
"""

from dataclasses import dataclass, field

import numpy as np
from PIL import Image, ImageDraw

from raster import (downsample, fractal_noise, hex_colour, linear_to_srgb,
                    pixel_grid, png_bytes, polygon_mask, smoothstep,
                    value_noise)

SS = 3
SUBSTRATE = "#f4f1ea"      # bare white vinyl where ink has worn away


@dataclass
class Wear:
    edge_band: float = 7.0     # px from the edge where rubbing removes ink
    edge_loss: float = 0.75    # strength of that rub-off
    specks: float = 0.5        # density of pin-point ink loss
    scratches: int = 40
    scuff_patches: int = 4
    chips: int = 5             # small bites out of the die-cut edge


@dataclass
class Design:
    width: int
    height: int
    corner: float              # corner radius of the die-cut, px
    margin: float              # canvas border left transparent, px
    field: str                 # background ink colour
    seed: int
    wear: Wear = field(default_factory=Wear)
    layers: list = field(default_factory=list)  # (mask fn, colour hex)


class Canvas:
    """Supersampled pixel grid in output-pixel coordinates."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.x, self.y = pixel_grid(width, height, SS)
        self.shape = self.x.shape

    def rounded_rect(self, x0, y0, x1, y1, radius):
        """Signed distance (px) to a rounded rectangle, negative inside."""
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        qx = np.abs(self.x - cx) - ((x1 - x0) / 2 - radius)
        qy = np.abs(self.y - cy) - ((y1 - y0) / 2 - radius)
        outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
        return outside + np.minimum(np.maximum(qx, qy), 0) - radius

    def coverage(self, sd):
        """Anti-aliased fill of a signed distance at sample resolution."""
        return np.clip(0.5 - sd * SS, 0.0, 1.0)

    def letters(self, loops, origin, scale, slant=0.0):
        """Mask of glyph loops (font units, y up) placed with their baseline
        origin at `origin` (px), `scale` px per unit, optional italic slant."""
        ox, oy = origin

        def to_pixels(p):
            x, y = p
            return ((ox + (x + y * slant) * scale) * SS,
                    (oy - y * scale) * SS)
        return polygon_mask(loops, self.shape, to_pixels)

    def polygons(self, polys):
        """Mask of plain filled polygons given in output pixels (y down)."""
        img = Image.new("L", (self.shape[1], self.shape[0]), 0)
        draw = ImageDraw.Draw(img)
        for poly in polys:
            draw.polygon([(x * SS, y * SS) for x, y in poly], fill=255)
        return np.asarray(img, dtype=float) / 255.0


def render(design):
    canvas = Canvas(design.width, design.height)
    rng = np.random.default_rng(design.seed)
    m = design.margin
    sd = canvas.rounded_rect(m, m, design.width - m, design.height - m,
                             design.corner)
    sd = rough_edge(canvas, sd, rng, design.wear)
    alpha = canvas.coverage(sd)

    ink = np.broadcast_to(hex_colour(design.field), canvas.shape + (3,)).copy()
    for mask_fn, colour in design.layers:
        mask = mask_fn(canvas)[..., None]
        ink = ink * (1 - mask) + hex_colour(colour) * mask

    loss = ink_loss(canvas, sd, rng, design.wear)
    colour = ink * (1 - loss[..., None]) + hex_colour(SUBSTRATE) * loss[..., None]
    colour = surface(canvas, colour, sd, rng)
    return png_bytes(downsample(linear_to_srgb(colour), alpha, SS))


def rough_edge(canvas, sd, rng, wear):
    """Die-cut edges are never perfect: waver, plus a few small chips."""
    waver = fractal_noise(canvas.shape, 8 * SS, rng, octaves=3) - 0.5
    sd = sd + waver * 1.4
    near = np.argwhere(np.abs(sd) < 0.5)
    for _ in range(wear.chips):
        cy, cx = near[rng.integers(len(near))] / SS
        radius = rng.uniform(1.2, 3.2)
        bite = radius - np.hypot(canvas.x - cx, canvas.y - cy)
        sd = np.maximum(sd, bite)
    return sd


def ink_loss(canvas, sd, rng, wear):
    """0..1 map of how much ink is gone, exposing the substrate."""
    depth = -sd                                     # px inside the edge
    rub = fractal_noise(canvas.shape, 14 * SS, rng, octaves=4)
    fine = fractal_noise(canvas.shape, 3 * SS, rng, octaves=2)
    band = smoothstep(wear.edge_band, 0.0, depth)
    edge = band * smoothstep(0.62 - 0.35 * band, 0.9 - 0.35 * band,
                             rub * 0.7 + fine * 0.3) * wear.edge_loss
    specks = smoothstep(0.87 - 0.08 * wear.specks, 0.91, fine) * 0.8
    scratch = scratch_mask(canvas, rng, wear)
    return np.clip(edge + specks * 0.6 + scratch, 0.0, 1.0)


def scratch_mask(canvas, rng, wear):
    """Thin, slightly wandering lines in one dominant direction, plus a few
    patches of fine parallel scuffing."""
    img = Image.new("L", (canvas.shape[1], canvas.shape[0]), 0)
    draw = ImageDraw.Draw(img)
    w, h = canvas.width, canvas.height
    main_angle = rng.uniform(-0.5, -0.15)
    for _ in range(wear.scratches):
        angle = main_angle + rng.normal(0, 0.35)
        length = rng.uniform(12, 0.24 * w)
        start = (rng.uniform(0, w), rng.uniform(0, h))
        strength = int(rng.uniform(40, 150))
        width = int(rng.integers(1, 3))
        _wandering_line(draw, rng, start, angle, length, strength, width)
    for _ in range(wear.scuff_patches):
        cx, cy = rng.uniform(0.1, 0.9) * w, rng.uniform(0.15, 0.85) * h
        angle = main_angle + rng.normal(0, 0.2)
        for _ in range(int(rng.integers(10, 22))):
            off = rng.normal(0, 10, 2)
            start = (cx + off[0], cy + off[1])
            _wandering_line(draw, rng, start, angle + rng.normal(0, 0.05),
                            rng.uniform(6, 30), int(rng.uniform(30, 90)), 1)
    return np.asarray(img, dtype=float) / 255.0


def _wandering_line(draw, rng, start, angle, length, strength, width):
    x, y = start
    steps = 5
    pts = [(x * SS, y * SS)]
    for _ in range(steps):
        angle += rng.normal(0, 0.06)
        x += np.cos(angle) * length / steps
        y += np.sin(angle) * length / steps
        pts.append((x * SS, y * SS))
    draw.line(pts, fill=strength, width=width)


def surface(canvas, colour, sd, rng):
    """Grain, grime, the vinyl's edge and the laminate's sheen."""
    shape = canvas.shape
    grain = value_noise(shape, 1.0 * SS, rng) - 0.5
    mottle = fractal_noise(shape, 40 * SS, rng, octaves=3) - 0.5
    colour = colour * (1 + 0.06 * grain + 0.07 * mottle)[..., None]

    depth = -sd
    grime = 0.22 * smoothstep(3.5, 0.0, depth) + 0.05 * smoothstep(25, 0, depth)
    colour = colour * (1 - grime)[..., None]

    # rim of the vinyl: lit where the edge faces up-left, dark down-right
    gy, gx = np.gradient(sd)                 # points outward, image y down
    toward_light = (gx * -0.55 + gy * -0.83) / np.maximum(np.hypot(gx, gy), 1e-6)
    rim = smoothstep(1.6, 0.0, depth)
    colour = colour * (1 + 0.5 * rim * np.clip(toward_light, 0, 1))[..., None]
    colour = colour * (1 - 0.4 * rim * np.clip(-toward_light, 0, 1))[..., None]

    # laminate sheen: a soft diagonal band and a gentle top-left lift
    u = (canvas.x / canvas.width) + 0.6 * (canvas.y / canvas.height)
    band = np.exp(-((u - 0.55) / 0.16) ** 2)
    lift = 1 - 0.5 * (canvas.x / canvas.width + canvas.y / canvas.height) / 2
    return colour * (0.94 + 0.1 * lift)[..., None] + (0.035 * band)[..., None]

"""Pixel helpers shared by the artwork: supersampled grids, noise, output.

Artwork is computed in floating point at a multiple of the output size and
box-filtered down, which gives clean anti-aliased edges without any
resampling ringing.  Colour is averaged premultiplied by alpha so the soft
edges against transparency keep their true colour.
"""

import io

import numpy as np
from PIL import Image, ImageDraw

from geometry import signed_area


def pixel_grid(width, height, ss):
    """Sample-centre coordinates in output pixels for ss x ss supersampling."""
    xs = (np.arange(width * ss) + 0.5) / ss
    ys = (np.arange(height * ss) + 0.5) / ss
    return np.meshgrid(xs, ys)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def normalize(v):
    """Normalise a stack of vectors along the last axis."""
    return v / np.linalg.norm(v, axis=-1, keepdims=True)


def downsample(rgb, alpha, ss):
    """Box-filter an (H*ss, W*ss) image to 8-bit RGBA, premultiplied."""
    h, w = alpha.shape[0] // ss, alpha.shape[1] // ss
    a = alpha.reshape(h, ss, w, ss).mean(axis=(1, 3))
    pre = (rgb * alpha[..., None]).reshape(h, ss, w, ss, 3).mean(axis=(1, 3))
    safe = np.where(a > 1e-6, a, 1.0)[..., None]
    colour = np.where(a[..., None] > 1e-6, pre / safe, 0.0)
    out = np.concatenate([colour, a[..., None]], axis=-1)
    return np.clip(np.round(out * 255), 0, 255).astype(np.uint8)


def linear_to_srgb(c):
    """Lighting is computed in linear light; the PNG stores sRGB."""
    c = np.clip(c, 0.0, 1.0)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055)


def srgb_to_linear(c):
    c = np.asarray(c, dtype=float)
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def hex_colour(code):
    """'#e5ddc5' -> linear RGB array."""
    code = code.lstrip("#")
    srgb = np.array([int(code[i:i + 2], 16) / 255 for i in (0, 2, 4)])
    return srgb_to_linear(srgb)


def value_noise(shape, cell, rng):
    """Smooth random field in [0, 1] with features about `cell` pixels big."""
    h, w = shape
    gh, gw = int(np.ceil(h / cell)) + 2, int(np.ceil(w / cell)) + 2
    lattice = rng.random((gh, gw))
    y = np.arange(h) / cell
    x = np.arange(w) / cell
    y0, x0 = np.floor(y).astype(int), np.floor(x).astype(int)
    fy, fx = y - y0, x - x0
    fy, fx = fy * fy * (3 - 2 * fy), fx * fx * (3 - 2 * fx)
    top = lattice[y0][:, x0] * (1 - fx) + lattice[y0][:, x0 + 1] * fx
    bottom = lattice[y0 + 1][:, x0] * (1 - fx) + lattice[y0 + 1][:, x0 + 1] * fx
    return top * (1 - fy[:, None]) + bottom * fy[:, None]


def fractal_noise(shape, cell, rng, octaves=4, gain=0.5):
    """Sum of value-noise octaves, rescaled to [0, 1]."""
    total = np.zeros(shape)
    amp, norm = 1.0, 0.0
    for _ in range(octaves):
        total += amp * value_noise(shape, max(cell, 1.0), rng)
        norm += amp
        amp *= gain
        cell /= 2
    return total / norm


def polygon_mask(loops, shape, to_pixels):
    """Filled outline loops (holes included) as a 0/1 float mask.

    Loops come from geometry.merge: outer loops clockwise, holes
    counter-clockwise (y up).  Drawing largest first lets every hole clear
    its parent and any island inside a hole paint again afterwards.
    """
    img = Image.new("L", (shape[1], shape[0]), 0)
    draw = ImageDraw.Draw(img)
    for loop in sorted(loops, key=lambda l: -abs(signed_area(l))):
        fill = 255 if signed_area(loop) < 0 else 0
        draw.polygon([to_pixels(p) for p in loop], fill=fill)
    return np.asarray(img, dtype=float) / 255.0


def png_bytes(rgba):
    """PNG bytes of an 8-bit RGBA array; no metadata, so output is stable."""
    buf = io.BytesIO()
    Image.fromarray(rgba, "RGBA").save(buf, format="PNG", optimize=True)
    return buf.getvalue()

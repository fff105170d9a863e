"""A dark cross-head panel screw, seen from above.

Like the knob, the head is shaded from analytic normals: a pan-head dome
that rolls off steeply at its rim, turned-finish rings, and a cross recess
whose chamfered lips light up on the side facing away from the light and
whose floor lies partly in the shadow of the wall nearest the light.  The
screw ends up about 20 pixels wide on the panel, so the recess is cut wide
and dark and the rim highlight is strong: those two cues survive the
downscale.
"""

import numpy as np

from raster import (downsample, linear_to_srgb, normalize, pixel_grid,
                    png_bytes, smoothstep)

WIDTH, HEIGHT = 94, 96
SS = 4
CENTRE = (WIDTH / 2, HEIGHT / 2)
RADIUS = 45.6
SLOT_HALF_WIDTH = 0.105 * RADIUS
SLOT_REACH = 0.64 * RADIUS       # arm length from the centre
SLOT_ANGLE = np.radians(14)      # screws are never quite square to the panel
LIP = 2.4                        # width of the chamfer around the recess
SHADOW_REACH = 5.5               # how far the lit-side wall throws shadow

LIGHT = normalize(np.array([-0.42, 0.62, 0.66]))
STEEL = np.array([0.016, 0.017, 0.019])   # blackened steel, linear


def render():
    x, y = pixel_grid(WIDTH, HEIGHT, SS)
    dx, dy = x - CENTRE[0], CENTRE[1] - y
    r = np.hypot(dx, dy)

    normal = dome_normal(dx, dy, r)
    slot = slot_distance(dx, dy)            # < 0 inside the recess
    normal = chamfer_lips(normal, dx, dy, slot)
    colour = shade_metal(normal, r)
    colour = darken_recess(colour, dx, dy, r, slot)

    alpha = (r < RADIUS).astype(float)
    return png_bytes(downsample(linear_to_srgb(colour), alpha, SS))


def dome_normal(dx, dy, r):
    """Low dome whose slope grows sharply over the outer tenth: a pan head."""
    t = r / RADIUS
    slope = 0.35 * t + 2.2 * smoothstep(0.82, 1.0, t) ** 1.5
    gx, gy = slope * dx / np.maximum(r, 1e-6), slope * dy / np.maximum(r, 1e-6)
    return normalize(np.stack([gx, gy, np.ones_like(dx)], -1))


def slot_distance(dx, dy):
    """Signed distance (pixels) to the cross recess: two crossed bars."""
    c, s = np.cos(SLOT_ANGLE), np.sin(SLOT_ANGLE)
    u, v = c * dx + s * dy, -s * dx + c * dy
    return np.minimum(_bar(u, v), _bar(v, u))


def _bar(along, across):
    qx = np.abs(along) - SLOT_REACH
    qy = np.abs(across) - SLOT_HALF_WIDTH
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    return outside + np.minimum(np.maximum(qx, qy), 0) - 0.6


def chamfer_lips(normal, dx, dy, slot):
    """Tilt the band just outside the recess down toward it."""
    eps = 0.25
    gx = (slot_distance(dx + eps, dy) - slot_distance(dx - eps, dy)) / (2 * eps)
    gy = (slot_distance(dx, dy + eps) - slot_distance(dx, dy - eps)) / (2 * eps)
    lip = ((slot >= 0) & (slot < LIP)).astype(float)[..., None]
    down = normalize(np.stack([-gx, -gy, np.full_like(gx, 0.9)], -1))
    return normalize(normal * (1 - lip) + down * lip)


def shade_metal(n, r):
    view = np.array([0.0, 0.0, 1.0])
    half = normalize(LIGHT + view)
    ndl = np.clip(n @ LIGHT, 0, 1)
    ndh = np.clip(n @ half, 0, 1)
    reflect = 2 * n[..., 2:3] * n - view
    sky = 0.006 + 0.05 * ((1 + reflect @ LIGHT) / 2) ** 4
    # turned finish: fine concentric rings modulate the sheen
    rings = 0.85 + 0.15 * np.sin(r * 2.6) * np.sin(r * 0.9 + 1.0)
    colour = (STEEL * (0.4 + 1.8 * ndl)[..., None]
              + (0.07 * ndh ** 20 * rings + 0.5 * ndh ** 140 + sky * rings)[..., None]
              * np.array([0.86, 0.88, 0.92]))
    rim = 1 - 0.55 * smoothstep(RADIUS - 2.2, RADIUS, r)  # contact at the edge
    return colour * rim[..., None]


def darken_recess(colour, dx, dy, r, slot):
    """The recess floor: dark, darker at the centre cone, and shadowed where
    a step toward the light would leave the recess."""
    inside = smoothstep(0.4, -0.4, slot)
    lx, ly = LIGHT[0], LIGHT[1]
    length = np.hypot(lx, ly)
    toward = slot_distance(dx + lx / length * SHADOW_REACH,
                           dy + ly / length * SHADOW_REACH)
    shadow = smoothstep(-1.5, 1.5, toward)
    floor = np.array([0.010, 0.010, 0.011]) * (1 - 0.8 * shadow)[..., None]
    floor = floor * (0.55 + 0.45 * smoothstep(1, 10, r))[..., None]
    return colour * (1 - inside[..., None]) + floor * inside[..., None]

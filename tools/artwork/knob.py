"""The black ribbed knob cap, seen from straight above.

The cap is modelled as a surface, not painted: a gently domed top face, a
rounded shoulder, and a conical skirt of rounded ribs between sharp grooves,
whose crests catch the light.  For every sample we build the surface normal
analytically and shade it as glossy black plastic (a little diffuse, a
broad and a tight specular lobe, and a soft-box reflection), so the cap
keeps reading as an object when the editor draws it small.  Everything is
rotationally symmetric except the cream pointer at 12 o'clock, because the
editor rotates the image to show the value.
"""

import numpy as np

from raster import (downsample, hex_colour, linear_to_srgb, normalize,
                    pixel_grid, png_bytes, smoothstep)

WIDTH, HEIGHT = 382, 384
SS = 3                       # supersampling factor per axis
CENTRE = (WIDTH / 2, HEIGHT / 2)
RADIUS = 187.0               # rib crests
RIBS = 48
GROOVE_DIP = 2.0              # silhouette notch at each groove, pixels
FACE = 0.655 * RADIUS        # flat top face
SHOULDER = 0.735 * RADIUS    # end of the rounded shoulder, start of skirt
SKIRT_TILT = np.radians(42)  # skirt slope from horizontal
POINTER = (0.11 * RADIUS, 0.615 * RADIUS, 6.8)  # inner, outer, half width
POINTER_COLOUR = "#e5ddc5"

LIGHT = normalize(np.array([-0.42, 0.62, 0.66]))  # up-left, towards viewer
FILL = normalize(np.array([0.55, -0.6, 0.58]))    # weak, down-right
PLASTIC = np.array([0.0062, 0.0065, 0.0072])        # linear albedo


def render():
    x, y = pixel_grid(WIDTH, HEIGHT, SS)
    dx, dy = x - CENTRE[0], CENTRE[1] - y          # y up from here on
    r = np.hypot(dx, dy)
    theta = np.arctan2(dy, dx)
    radial = np.stack([dx, dy, np.zeros_like(dx)], -1) / np.maximum(r, 1e-6)[..., None]
    tangent = np.stack([-radial[..., 1], radial[..., 0], np.zeros_like(dx)], -1)

    phase = (theta / (2 * np.pi) * RIBS) % 1.0   # 0 in a groove
    normal = surface_normal(r, phase, radial, tangent)
    colour = shade_plastic(normal, r, theta, phase)
    colour = paint_pointer(colour, normal, dx, dy)

    edge = RADIUS - GROOVE_DIP * (1 - np.sqrt(1 - (2 * phase - 1) ** 2))
    alpha = (r < edge).astype(float)
    return png_bytes(downsample(linear_to_srgb(colour), alpha, SS))


def surface_normal(r, phase, radial, tangent):
    """Analytic normals of face, shoulder and ribbed skirt."""
    face_tilt = np.arctan(0.12 * r / FACE)                  # slight dome
    edge_tilt = np.arctan(0.12)
    u = smoothstep(FACE, SHOULDER, r)                        # shoulder roll
    tilt = np.where(r < FACE, face_tilt,
                    edge_tilt + (SKIRT_TILT - edge_tilt) * u)
    base = (np.sin(tilt)[..., None] * radial
            + np.cos(tilt)[..., None] * np.array([0.0, 0.0, 1.0]))
    # Rounded ribs between sharp grooves: across a rib the surface turns
    # from facing one neighbour to facing the other, so each rib shows a
    # thin highlight where it turns toward the light.
    across = 2 * phase - 1
    lean = across / np.sqrt(1 - 0.8 * across ** 2)
    rib = smoothstep(SHOULDER - 1.0, SHOULDER + 5.0, r) * lean * 0.9
    return normalize(base + rib[..., None] * tangent)


def environment(direction):
    """Radiance seen along reflected rays: a soft-box up-left, a weaker one
    down-right, a dim room whose brightness leans toward the key light (the
    broad gradient across the top face) and bright walls at the horizon,
    which the ribbed skirt reflects all the way round."""
    key = direction @ LIGHT
    fill = direction @ FILL
    room = 0.06 + 0.5 * ((1 + key) / 2) ** 4
    walls = np.exp(-(direction[..., 2] / 0.3) ** 2) * (0.08 + 1.7 * ((1 + key) / 2) ** 4)
    return (room + walls + 9.0 * smoothstep(0.86, 0.975, key)
            + 2.5 * smoothstep(0.88, 0.975, fill))


def shade_plastic(n, r, theta, phase):
    view = np.array([0.0, 0.0, 1.0])
    cos_view = np.clip(n[..., 2], 0, 1)
    reflect = 2 * cos_view[..., None] * n - view
    fresnel = 0.04 + 0.96 * (1 - cos_view) ** 5
    diffuse = 0.3 + 1.5 * np.clip(n @ LIGHT, 0, 1)
    glint = np.clip(n @ normalize(LIGHT + view), 0, 1) ** 40  # key-light sparkle
    colour = (PLASTIC * diffuse[..., None]
              + (fresnel * environment(reflect) * 0.9 + 0.05 * glint)[..., None])
    colour = colour + face_sheen(r, theta)[..., None]
    # grooves collect less light deep in the skirt; the base meets the panel
    occlusion = 1 - 0.5 * smoothstep(SHOULDER, RADIUS, r) * np.abs(2 * phase - 1) ** 6
    contact = 1 - 0.6 * smoothstep(RADIUS - 6, RADIUS, r)
    return colour * (occlusion * contact)[..., None]


def face_sheen(r, theta):
    """Spun-finish sheen on the top face: a faint bow-tie toward the light
    and fine concentric rings (both depend on radius or light only)."""
    light_angle = np.arctan2(LIGHT[1], LIGHT[0])
    bow = np.cos(theta - light_angle) ** 2
    bow = 0.016 * bow ** 3 + 0.005 * bow
    rings = np.random.default_rng(7).random(int(FACE) * 4 + 8)
    ring = rings[np.clip((r * 4).astype(int), 0, len(rings) - 1)]
    inside = 1 - smoothstep(FACE - 8, FACE, r)
    centre_fade = smoothstep(4, 40, r)
    return (bow * centre_fade * (0.75 + 0.5 * ring) + 0.0015 * ring) * inside


def paint_pointer(colour, normal, dx, dy):
    inner, outer, half_width = POINTER
    along = np.clip(dy, inner, outer)
    dist = np.hypot(dx, dy - along)
    mask = (dist < half_width)[..., None]
    cream = hex_colour(POINTER_COLOUR)
    lit = 0.82 + 0.25 * np.clip(normal @ LIGHT, 0, 1)
    # paint sits in a shallow engraving: its edge shades down a little
    rim = 1 - 0.25 * smoothstep(half_width - 1.6, half_width, dist)
    paint = cream * (lit * rim)[..., None]
    return np.where(mask, paint, colour)

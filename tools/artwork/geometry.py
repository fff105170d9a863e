"""Polygon outlines for the lettering: primitives and an exact boolean merge.

Glyphs are written as a handful of overlapping primitives (bars, stems,
slanted strokes) plus cut-outs (counters, chamfers).  Fonts must not ship
overlapping contours, so `merge` turns such a description into clean outline
loops: every edge is split where it meets another edge, and a split piece is
kept only when the shape is filled on exactly one side of it.  Kept pieces
are oriented with the filled side on their right, which makes outer loops
clockwise and holes counter-clockwise in y-up coordinates, exactly the
TrueType convention.  Glyphs have tens of edges, so the O(n^2) splitting is
instant.
"""

from collections import defaultdict

class Shape:
    """Polygons painted in order: `add` fills, `cut` clears what lies below.

    Later additions paint over earlier cut-outs, so a glyph reads like the
    steps of drawing it (body, counter, then e.g. a dot inside the counter).
    """

    def __init__(self):
        self.ops = []  # (filled?, polygon)

    def add(self, *polygons):
        self.ops.extend((True, p) for p in polygons)
        return self

    def cut(self, *polygons):
        self.ops.extend((False, p) for p in polygons)
        return self

    def transformed(self, fn):
        """A copy with every point mapped through fn(x, y) -> (x, y)."""
        out = Shape()
        out.ops = [(f, [fn(x, y) for x, y in p]) for f, p in self.ops]
        return out

    def loops(self):
        return merge(self.ops)


# ----------------------------------------------------------------- primitives

def rect(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def chamfered(x0, y0, x1, y1, bl=0, tl=0, tr=0, br=0):
    """Rectangle with 45-degree corner cuts of the given sizes (clockwise)."""
    pts = []
    for corner, k in (((x0, y0), bl), ((x0, y1), tl), ((x1, y1), tr),
                      ((x1, y0), br)):
        if k:
            pts.extend(_corner_cut(*corner, x0, y0, x1, y1, k))
        else:
            pts.append(corner)
    return pts


def _corner_cut(cx, cy, x0, y0, x1, y1, k):
    """The two points replacing a rectangle corner, in clockwise order."""
    if (cx, cy) == (x0, y0):
        return [(x0 + k, y0), (x0, y0 + k)]
    if (cx, cy) == (x0, y1):
        return [(x0, y1 - k), (x0 + k, y1)]
    if (cx, cy) == (x1, y1):
        return [(x1 - k, y1), (x1, y1 - k)]
    return [(x1, y0 + k), (x1 - k, y0)]


def quad(bottom_x0, bottom_x1, y_bottom, top_x0, top_x1, y_top):
    """Slanted stroke with horizontal ends: the block-letter diagonal."""
    return [(bottom_x0, y_bottom), (top_x0, y_top), (top_x1, y_top),
            (bottom_x1, y_bottom)]


def corner_notch(x, y, k, corner):
    """Triangle that removes a k-sized 45-degree chamfer at corner (x, y).

    corner is one of 'bl', 'tl', 'tr', 'br' and names which corner of the
    filled area sits at (x, y).
    """
    sx = 1 if corner in ("bl", "tl") else -1
    sy = 1 if corner in ("bl", "br") else -1
    e = 1  # reach a unit past the corner so no sliver of the edge survives
    return [(x - sx * e, y - sy * e), (x + sx * (k + e), y - sy * e),
            (x - sx * e, y + sy * (k + e))]


# --------------------------------------------------------------- boolean merge

def inside(pt, polygon):
    """Even-odd point-in-polygon test."""
    x, y = pt
    hit = False
    n = len(polygon)
    for i in range(n):
        x0, y0 = polygon[i]
        x1, y1 = polygon[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if xc > x:
                hit = not hit
    return hit


def _filled(pt, ops):
    state = False
    for fill, poly in ops:
        if state != fill and inside(pt, poly):
            state = fill
    return state


def _edges(polygons):
    for poly in polygons:
        n = len(poly)
        for i in range(n):
            a = _quantise(poly[i])
            b = _quantise(poly[(i + 1) % n])
            if a != b:
                yield a, b


def _split_points(segs):
    """For every segment, the points where other segments meet it."""
    cuts = [[(0.0, a), (1.0, b)] for a, b in segs]
    for i, (a, b) in enumerate(segs):
        dx, dy = b[0] - a[0], b[1] - a[1]
        for j in range(i + 1, len(segs)):
            c, d = segs[j]
            ex, ey = d[0] - c[0], d[1] - c[1]
            den = dx * ey - dy * ex
            if abs(den) < 1e-12:
                _collinear_overlap(i, j, a, b, c, d, cuts)
                continue
            fx, fy = c[0] - a[0], c[1] - a[1]
            t = (fx * ey - fy * ex) / den
            u = (fx * dy - fy * dx) / den
            if -1e-9 <= t <= 1 + 1e-9 and -1e-9 <= u <= 1 + 1e-9:
                # where three edges meet, each pair computes the crossing
                # with its own rounding error; quantising makes them agree
                p = _quantise(_snap_to_ends((a[0] + t * dx, a[1] + t * dy),
                                            a, b, c, d))
                cuts[i].append((t, p))
                cuts[j].append((u, p))
    return cuts


def _quantise(p):
    return (round(p[0] * 4096) / 4096, round(p[1] * 4096) / 4096)


def _snap_to_ends(p, *ends):
    for e in ends:
        if abs(p[0] - e[0]) < 1e-7 and abs(p[1] - e[1]) < 1e-7:
            return e
    return p


def _collinear_overlap(i, j, a, b, c, d, cuts):
    dx, dy = b[0] - a[0], b[1] - a[1]
    if abs((c[0] - a[0]) * dy - (c[1] - a[1]) * dx) > 1e-9 * (abs(dx) + abs(dy)):
        return  # parallel, not on one line
    for seg, (p, q), others in ((i, (a, b), (c, d)), (j, (c, d), (a, b))):
        sx, sy = q[0] - p[0], q[1] - p[1]
        ll = sx * sx + sy * sy
        for o in others:
            t = ((o[0] - p[0]) * sx + (o[1] - p[1]) * sy) / ll
            if 0 < t < 1:
                cuts[seg].append((t, o))


def merge(ops):
    """Outline loops (lists of points) of the area a Shape's ops paint."""
    segs = list(_edges([p for _, p in ops]))
    kept = set()
    for seg_cuts in _split_points(segs):
        seg_cuts.sort(key=lambda tp: tp[0])
        for (_, p), (_, q) in zip(seg_cuts, seg_cuts[1:]):
            if p == q:
                continue
            piece = _orient(p, q, ops)
            if piece:
                kept.add(piece)
    return [_simplify(loop) for loop in _chain(kept)]


def _orient(p, q, ops):
    """The piece directed with the filled side on its right, or None."""
    mx, my = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2
    dx, dy = q[0] - p[0], q[1] - p[1]
    length = (dx * dx + dy * dy) ** 0.5
    nx, ny = dy / length * 1e-3, -dx / length * 1e-3
    right = _filled((mx + nx, my + ny), ops)
    left = _filled((mx - nx, my - ny), ops)
    if right and not left:
        return (p, q)
    if left and not right:
        return (q, p)
    return None


def _chain(pieces):
    starts = defaultdict(list)
    for p, q in sorted(pieces):
        starts[p].append(q)
    loops = []
    for origin in sorted(starts):
        while starts[origin]:
            loop = [origin]
            cur = starts[origin].pop()
            while cur != origin:
                loop.append(cur)
                cur = starts[cur].pop()
            loops.append(loop)
    return loops


def _simplify(loop):
    """Drop points that sit on a straight line between their neighbours."""
    changed = True
    pts = list(loop)
    while changed and len(pts) > 3:
        changed = False
        for i in range(len(pts)):
            a, b, c = pts[i - 1], pts[i], pts[(i + 1) % len(pts)]
            cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            dot = (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1])
            if abs(cross) < 1e-6 and dot > 0:
                del pts[i]
                changed = True
                break
    return pts


def rounded_loops(loops):
    """Integer coordinates for a font, with repeats from rounding removed."""
    out = []
    for loop in loops:
        pts = []
        for x, y in loop:
            p = (int(round(x)), int(round(y)))
            if not pts or pts[-1] != p:
                pts.append(p)
        if len(pts) > 1 and pts[0] == pts[-1]:
            pts.pop()
        pts = _simplify(pts)
        if len(pts) >= 3:
            out.append(pts)
    return out


def signed_area(loop):
    """Positive for counter-clockwise loops in y-up coordinates."""
    s = 0.0
    for (x0, y0), (x1, y1) in zip(loop, loop[1:] + loop[:1]):
        s += x0 * y1 - x1 * y0
    return s / 2

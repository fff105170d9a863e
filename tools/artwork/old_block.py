"""Old Block: heavy squared capitals for the lettering printed on the panel.

Every glyph is built from bars, stems and slanted strokes on a parametric
set of metrics, so the same drawings serve three purposes: the capitals of
the font, its lower case (the capitals rebuilt at x-height with the stroke
weight kept, i.e. true small caps rather than shrunken thin ones), and the
even heavier, slanted lettering of the stickers.

Coordinates are font units, y up, baseline at 0, ink starting at x = 0.
Each builder returns (Shape, ink width).
"""

from dataclasses import dataclass, replace

from fontbuild import CHARSET, FontInfo, Glyph, build_font
from geometry import Shape, chamfered, corner_notch, quad, rect


@dataclass(frozen=True)
class Metrics:
    cap: float = 900      # height of the letters
    stem: float = 205     # vertical stroke width
    bar: float = 180      # horizontal stroke thickness
    corner: float = 70    # outer 45-degree chamfer of the round letters
    inner: float = 30     # chamfer inside counters, echoes the outer one
    width: float = 1.0    # scales the letter widths
    diagonal: float = 1.22  # horizontal thickness of slanted strokes / stem

    @property
    def mid(self):
        """Centre of the middle bar, a touch above half for optical balance."""
        return self.cap * 0.515

    @property
    def slant(self):
        return self.stem * self.diagonal

    def w(self, units):
        return units * self.width


CAPS = Metrics()
# Lower case: capitals redrawn at x-height with unchanged stroke weight.
SMALL = replace(CAPS, cap=700, bar=165, corner=60, width=0.9)


# --------------------------------------------------------------- capitals

def g_A(m):
    w = m.w(700)
    k = m.corner * 1.6
    s = Shape().add(chamfered(0, 0, w, m.cap, tl=k, tr=k))
    s.cut(chamfered(m.stem, m.mid + m.bar / 2, w - m.stem, m.cap - m.bar,
                    tl=m.inner, tr=m.inner))
    s.cut(rect(m.stem, -1, w - m.stem, m.mid - m.bar / 2))
    return s, w


def g_B(m):
    w = m.w(690)
    k = m.corner
    s = Shape().add(chamfered(0, 0, w, m.cap, tr=k, br=k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.mid - m.bar / 2,
                    tr=m.inner, br=m.inner))
    s.cut(chamfered(m.stem, m.mid + m.bar / 2, w - m.stem - 20, m.cap - m.bar,
                    tr=m.inner, br=m.inner))
    # waist notch on the right separates the two bowls
    notch = k * 0.9
    s.cut([(w + 1, m.mid + notch), (w - notch, m.mid), (w + 1, m.mid - notch)])
    return s, w


def g_C(m):
    w = m.w(670)
    k = m.corner
    s = Shape().add(chamfered(0, 0, w, m.cap, k, k, k, k))
    s.cut(chamfered(m.stem, m.bar, w + 1, m.cap - m.bar,
                    bl=m.inner, tl=m.inner))
    # terminals dip slightly so the opening reads at small sizes
    s.add(rect(w - m.stem * 0.9, m.cap - m.bar - 70, w, m.cap - k))
    s.add(rect(w - m.stem * 0.9, k, w, m.bar + 70))
    return s, w


def g_D(m):
    w = m.w(700)
    k = m.corner * 1.4
    s = Shape().add(chamfered(0, 0, w, m.cap, tr=k, br=k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.cap - m.bar,
                    tr=m.inner * 1.5, br=m.inner * 1.5))
    return s, w


def g_E(m):
    w = m.w(620)
    s = Shape().add(rect(0, 0, m.stem, m.cap), rect(0, m.cap - m.bar, w, m.cap),
                    rect(0, 0, w, m.bar),
                    rect(0, m.mid - m.bar / 2, w - 60, m.mid + m.bar / 2))
    return s, w


def g_F(m):
    w = m.w(610)
    s = Shape().add(rect(0, 0, m.stem, m.cap), rect(0, m.cap - m.bar, w, m.cap),
                    rect(0, m.mid - m.bar / 2 - 20, w - 60, m.mid + m.bar / 2 - 20))
    return s, w


def g_G(m):
    w = m.w(690)
    k = m.corner
    s = Shape().add(chamfered(0, 0, w, m.cap, k, k, k, k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.cap - m.bar,
                    bl=m.inner, tl=m.inner))
    top = m.mid + m.bar * 0.15
    s.cut(rect(w - m.stem - 1, top, w + 1, m.cap - m.bar - 70))
    s.add(rect(w * 0.42, top - m.bar, w, top))
    return s, w


def g_H(m):
    w = m.w(690)
    s = Shape().add(rect(0, 0, m.stem, m.cap), rect(w - m.stem, 0, w, m.cap),
                    rect(0, m.mid - m.bar / 2, w, m.mid + m.bar / 2))
    return s, w


def g_I(m):
    return Shape().add(rect(0, 0, m.stem, m.cap)), m.stem


def g_J(m):
    w = m.w(620)
    k = m.corner
    s = Shape().add(chamfered(0, 0, w, m.cap, bl=k, br=k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.cap + 1, bl=m.inner, br=m.inner))
    s.cut(rect(-1, m.cap * 0.4, m.stem + 1, m.cap + 1))
    return s, w


def g_K(m):
    w = m.w(700)
    d = m.slant
    x = m.stem - 5
    s = Shape().add(rect(0, 0, m.stem, m.cap))
    lo, hi = m.mid - m.bar * 0.55, m.mid + m.bar * 0.55
    s.add(quad(x, x + d, lo, w - d, w, m.cap))   # arm
    s.add(quad(w - d, w, 0, x, x + d, hi))       # leg
    s.add(rect(0, lo, x + d * 0.6, hi))
    return s, w


def g_L(m):
    w = m.w(590)
    return Shape().add(rect(0, 0, m.stem, m.cap), rect(0, 0, w, m.bar)), w


def g_M(m):
    w = m.w(880)
    d = m.slant
    c = w / 2
    v = m.cap * 0.32
    s = Shape().add(rect(0, 0, m.stem, m.cap), rect(w - m.stem, 0, w, m.cap))
    s.add(quad(c - d / 2, c + d / 2, v, 0, d, m.cap))
    s.add(quad(c - d / 2, c + d / 2, v, w - d, w, m.cap))
    return s, w


def g_N(m):
    w = m.w(720)
    d = m.slant
    s = Shape().add(rect(0, 0, m.stem, m.cap), rect(w - m.stem, 0, w, m.cap))
    s.add(quad(w - d, w, 0, 0, d, m.cap))
    return s, w


def g_O(m):
    w = m.w(700)
    k = m.corner
    s = Shape().add(chamfered(0, 0, w, m.cap, k, k, k, k))
    i = m.inner
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.cap - m.bar, i, i, i, i))
    return s, w


def g_P(m):
    w = m.w(670)
    k = m.corner
    low = m.mid - m.bar / 2 - 20
    s = Shape().add(rect(0, 0, m.stem, m.cap))
    s.add(chamfered(0, low, w, m.cap, tr=k, br=k))
    s.cut(chamfered(m.stem, low + m.bar, w - m.stem, m.cap - m.bar,
                    tr=m.inner, br=m.inner))
    return s, w


def g_Q(m):
    s, w = g_O(m)
    d = m.slant * 0.9
    s.add(quad(w - d * 0.55, w + d * 0.45, -m.bar * 0.5,
               w - m.stem - d * 0.9, w - m.stem + d * 0.1, m.bar + 130))
    return s, w


def g_R(m):
    s, w = g_P(replace(m, width=m.width * 700 / 670))
    low = m.mid - m.bar / 2 - 20
    d = m.slant
    s.add(quad(w - d, w, 0, w - m.stem - d * 0.55, w - m.stem + d * 0.45, low + 1))
    return s, w


def g_S(m):
    w = m.w(660)
    k = m.corner
    lo, hi = m.mid - m.bar / 2, m.mid + m.bar / 2
    s = Shape().add(rect(0, m.cap - m.bar, w, m.cap), rect(0, lo, m.stem, m.cap),
                    rect(0, lo, w, hi), rect(w - m.stem, 0, w, hi),
                    rect(0, 0, w, m.bar))
    s.add(rect(w - m.stem * 0.9, m.cap - m.bar - 60, w, m.cap))  # top spur
    s.add(rect(0, 0, m.stem * 0.9, m.bar + 60))                  # bottom spur
    for x, y, c in ((0, m.cap, "tl"), (w, m.cap, "tr"), (0, 0, "bl"),
                    (w, 0, "br"), (0, lo, "bl"), (w, hi, "tr")):
        s.cut(corner_notch(x, y, k, c))
    return s, w


def g_T(m):
    w = m.w(680)
    c = w / 2
    s = Shape().add(rect(0, m.cap - m.bar, w, m.cap),
                    rect(c - m.stem / 2, 0, c + m.stem / 2, m.cap))
    return s, w


def g_U(m):
    w = m.w(690)
    k = m.corner
    s = Shape().add(chamfered(0, 0, w, m.cap, bl=k, br=k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.cap + 1,
                    bl=m.inner, br=m.inner))
    return s, w


def g_V(m):
    w = m.w(720)
    d = m.slant
    c = w / 2
    s = Shape().add(quad(c - d / 2 - 10, c + 10, 0, 0, d, m.cap),
                    quad(c - 10, c + d / 2 + 10, 0, w - d, w, m.cap))
    return s, w


def g_W(m):
    w = m.w(900)
    d = m.slant
    c = w / 2
    v = m.cap * 0.66
    s = Shape().add(rect(0, 0, m.stem, m.cap), rect(w - m.stem, 0, w, m.cap))
    s.add(quad(0, d, 0, c - d / 2, c + d / 2, v))
    s.add(quad(w - d, w, 0, c - d / 2, c + d / 2, v))
    return s, w


def g_X(m):
    w = m.w(720)
    d = m.slant * 1.05
    s = Shape().add(quad(0, d, 0, w - d, w, m.cap), quad(w - d, w, 0, 0, d, m.cap))
    return s, w


def g_Y(m):
    w = m.w(720)
    d = m.slant
    c = w / 2
    j = m.cap * 0.42
    s = Shape().add(quad(c - d / 2, c + d / 2, j, 0, d, m.cap),
                    quad(c - d / 2, c + d / 2, j, w - d, w, m.cap),
                    rect(c - m.stem / 2, 0, c + m.stem / 2, j + 1))
    return s, w


def g_Z(m):
    w = m.w(660)
    d = m.slant
    s = Shape().add(rect(0, m.cap - m.bar, w, m.cap), rect(0, 0, w, m.bar),
                    quad(0, d, m.bar - 1, w - d, w, m.cap - m.bar + 1))
    return s, w


# ----------------------------------------------------------------- figures

FIGURE = 620  # all figures share one width so columns of numbers line up


def g_zero(m):
    w = m.w(FIGURE)
    k, i = m.corner, m.inner
    s = Shape().add(chamfered(0, 0, w, m.cap, k, k, k, k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.cap - m.bar, i, i, i, i))
    # a dot in the counter keeps it apart from the O
    c = w / 2
    dot = m.stem * 0.28
    s.add(rect(c - dot, m.cap / 2 - dot * 1.3, c + dot, m.cap / 2 + dot * 1.3))
    return s, w


def g_one(m):
    w = m.w(FIGURE)
    c = w / 2 + 20
    s = Shape().add(rect(c - m.stem / 2, 0, c + m.stem / 2, m.cap))
    s.add(chamfered(c - m.stem / 2 - 150, m.cap - m.bar, c, m.cap, bl=60))
    s.add(rect(c - m.stem / 2 - 120, 0, c + m.stem / 2 + 120, m.bar * 0.85))
    s.cut(corner_notch(c + m.stem / 2, m.cap, m.corner, "tr"))
    return s, w


def _two_bowls(m, w, upper_left, lower_left):
    """Top, middle and bottom bars joined by half-height stems."""
    lo, hi = m.mid - m.bar / 2, m.mid + m.bar / 2
    s = Shape().add(rect(0, m.cap - m.bar, w, m.cap), rect(0, lo, w, hi),
                    rect(0, 0, w, m.bar))
    s.add(rect(0, lo, m.stem, m.cap) if upper_left else rect(w - m.stem, lo, w, m.cap))
    s.add(rect(0, 0, m.stem, hi) if lower_left else rect(w - m.stem, 0, w, hi))
    return s, lo, hi


def g_two(m):
    w = m.w(FIGURE)
    k = m.corner
    s, lo, hi = _two_bowls(m, w, upper_left=False, lower_left=True)
    s.add(rect(0, m.cap - m.bar - 60, m.stem * 0.9, m.cap))
    s.cut(corner_notch(0, m.cap, k, "tl"), corner_notch(w, m.cap, k, "tr"),
          corner_notch(w, lo, k, "br"))
    return s, w


def g_three(m):
    w = m.w(FIGURE)
    k = m.corner
    lo, hi = m.mid - m.bar / 2, m.mid + m.bar / 2
    s = Shape().add(rect(0, m.cap - m.bar, w, m.cap), rect(0, 0, w, m.bar),
                    rect(w * 0.3, lo, w, hi), rect(w - m.stem, 0, w, m.cap))
    s.cut(corner_notch(w, m.cap, k, "tr"), corner_notch(w, 0, k, "br"))
    s.cut([(w + 1, m.mid + k * 0.8), (w - k * 0.8, m.mid), (w + 1, m.mid - k * 0.8)])
    return s, w


def g_four(m):
    w = m.w(FIGURE)
    lo = m.cap * 0.3
    s = Shape().add(rect(0, lo, m.stem, m.cap), rect(0, lo, w, lo + m.bar),
                    rect(w - m.stem - 30, 0, w - 30, m.cap * 0.72))
    return s, w


def g_five(m):
    w = m.w(FIGURE)
    k = m.corner
    s, lo, hi = _two_bowls(m, w, upper_left=True, lower_left=False)
    s.add(rect(0, 0, m.stem * 0.9, m.bar + 60))
    s.cut(corner_notch(w, hi, k, "tr"), corner_notch(w, 0, k, "br"),
          corner_notch(0, 0, k, "bl"))
    return s, w


def g_six(m):
    """Boxed bowl with a slanted rising stroke: unmistakable next to E."""
    w = m.w(FIGURE)
    k, i = m.corner, m.inner
    top = m.cap * 0.6
    d = m.slant
    s = Shape().add(chamfered(0, 0, w, top, k, k, k, k))
    s.add(quad(0, d + 40, top - m.bar, w * 0.72 - d, w * 0.72, m.cap))
    s.cut(chamfered(m.stem, m.bar * 0.85, w - m.stem, top - m.bar * 0.85, i, i, i, i))
    return s, w


def g_seven(m):
    w = m.w(FIGURE)
    d = m.slant
    s = Shape().add(rect(0, m.cap - m.bar, w, m.cap),
                    quad(w * 0.22, w * 0.22 + d, 0, w - d, w, m.cap - m.bar + 1))
    return s, w


def g_eight(m):
    w = m.w(FIGURE)
    k, i = m.corner, m.inner
    s = Shape().add(chamfered(0, 0, w, m.cap, k, k, k, k))
    s.cut(chamfered(m.stem, m.bar, w - m.stem, m.mid - m.bar / 2, i, i, i, i))
    s.cut(chamfered(m.stem + 25, m.mid + m.bar / 2, w - m.stem - 25,
                    m.cap - m.bar, i, i, i, i))
    # waist notches on both sides pinch the figure between its bowls
    n, y = k * 0.8, m.mid
    s.cut([(-1, y + n), (n, y), (-1, y - n)])
    s.cut([(w + 1, y + n), (w - n, y), (w + 1, y - n)])
    return s, w


def g_nine(m):
    s, w = g_six(m)
    return s.transformed(lambda x, y: (w - x, m.cap - y)), w


# ------------------------------------------------------------- punctuation

def g_exclam(m):
    dot = m.stem
    s = Shape().add(rect(0, dot + 80, m.stem, m.cap), rect(0, 0, m.stem, dot))
    return s, m.stem


def g_period(m):
    return Shape().add(rect(0, 0, m.stem, m.stem)), m.stem


def g_comma(m):
    s = Shape().add(rect(0, 0, m.stem, m.stem),
                    quad(-40, m.stem * 0.45, -170, m.stem * 0.35, m.stem, 1))
    return s, m.stem


def g_colon(m):
    high = m.cap * 0.62
    s = Shape().add(rect(0, 0, m.stem, m.stem), rect(0, high - m.stem, m.stem, high))
    return s, m.stem


def g_quote(m):
    return Shape().add(quad(20, m.stem * 0.8 - 20, m.cap * 0.64, 0, m.stem * 0.8,
                            m.cap)), m.stem * 0.8


def g_hyphen(m):
    w = m.w(400)
    y = m.cap * 0.47
    return Shape().add(rect(0, y - m.bar / 2, w, y + m.bar / 2)), w


def g_plus(m):
    w = m.w(560)
    y = m.cap * 0.47
    c = w / 2
    s = Shape().add(rect(0, y - m.bar / 2, w, y + m.bar / 2),
                    rect(c - m.stem / 2, y - w / 2 + 20, c + m.stem / 2, y + w / 2 - 20))
    return s, w


def g_slash(m):
    w = m.w(520)
    d = m.slant
    return Shape().add(quad(0, d, -60, w - d, w, m.cap + 40)), w


def g_percent(m):
    w = m.w(760)
    t = m.stem * 0.45
    ring_w, ring_h = 2 * t + 130, 2 * t + 150
    s = Shape()
    for x0, y0 in ((0, m.cap - ring_h), (w - ring_w, 0)):
        s.add(rect(x0, y0, x0 + ring_w, y0 + ring_h))
        s.cut(rect(x0 + t, y0 + t, x0 + ring_w - t, y0 + ring_h - t))
    # the slash runs between the rings, so the ring holes never touch it
    d = m.slant * 0.8
    s.add(quad(w * 0.08, w * 0.08 + d, 0, w * 0.92 - d, w * 0.92, m.cap))
    return s, w


def g_paren_left(m):
    w = m.stem + 120
    lo, hi = -110, m.cap + 50
    k = m.corner * 1.5
    s = Shape().add(chamfered(0, lo, w, hi, bl=k, tl=k))
    s.cut(rect(m.stem, lo + m.bar * 0.8, w + 1, hi - m.bar * 0.8))
    return s, w


def g_paren_right(m):
    s, w = g_paren_left(m)
    return s.transformed(lambda x, y: (w - x, y)), w


def g_notdef(m):
    w = m.w(600)
    s = Shape().add(rect(0, 0, w, m.cap)).cut(rect(70, 70, w - 70, m.cap - 70))
    return s, w


LETTERS = {c: globals()["g_" + c] for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}
FIGURES = dict(zip("0123456789", (g_zero, g_one, g_two, g_three, g_four,
                                    g_five, g_six, g_seven, g_eight, g_nine)))
PUNCTUATION = {
    "!": g_exclam, ".": g_period, ",": g_comma, ":": g_colon, "'": g_quote,
    "-": g_hyphen, "+": g_plus, "/": g_slash, "%": g_percent,
    "(": g_paren_left, ")": g_paren_right,
}


def build(char, metrics=CAPS):
    """(Shape, ink width) of char; lower case gives small capitals."""
    if char.islower():
        return LETTERS[char.upper()](small_caps_of(metrics))
    table = {**LETTERS, **FIGURES, **PUNCTUATION}
    return table[char](metrics)


def set_word(text, metrics, tracking):
    """Merged outline loops of a word set tight, and its width in units."""
    shape = Shape()
    x = 0.0
    for i, char in enumerate(text):
        glyph, width = build(char, metrics)
        shape.ops.extend((f, [(px + x, py) for px, py in poly])
                         for f, poly in glyph.ops)
        x += width + (tracking if i < len(text) - 1 else 0)
    return shape.loops(), x


def small_caps_of(m):
    """Lower-case metrics matching m: same strokes, shorter and narrower."""
    scale = SMALL.cap / CAPS.cap
    return replace(m, cap=m.cap * scale, bar=m.bar * SMALL.bar / CAPS.bar,
                   corner=m.corner * SMALL.corner / CAPS.corner,
                   width=m.width * SMALL.width)


# ------------------------------------------------------------------- font

FAMILY = "Old Block"
UNITS_PER_EM = 1280
SIDE_BEARING = 62
SPACE = 340


def font_bytes():
    glyphs = {".notdef": _font_glyph(*g_notdef(CAPS))}
    for char in CHARSET:
        if char == " ":
            glyphs[char] = Glyph(loops=[], advance=SPACE)
        else:
            glyphs[char] = _font_glyph(*build(char))
    info = FontInfo(FAMILY, UNITS_PER_EM, cap_height=int(CAPS.cap),
                    x_height=int(SMALL.cap))
    return build_font(info, glyphs)


def _font_glyph(shape, width):
    return Glyph(loops=shape.loops(), advance=int(round(width + 2 * SIDE_BEARING)),
                 lsb_shift=SIDE_BEARING)

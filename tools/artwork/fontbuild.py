"""Assembles a TrueType font from outline loops with fontTools.

Both typefaces share this: they only differ in how their glyph outlines are
drawn.  The vertical metrics are chosen so ascender + descender equals the
em (UI toolkits size text by that sum) and so the middle of that box sits at
half the cap height, which makes capitals and figures centre vertically
when the UI centres a line of text in a box.
"""

import io
from dataclasses import dataclass

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

from geometry import inside, rounded_loops, signed_area

# Required coverage: letters, figures and the punctuation the UI prints.
CHARSET = ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
           " %+-.!:,/()'")

# Fixed build date (2024-01-01) so repeated builds are byte-identical.
FIXED_TIMESTAMP = 3786912000

GLYPH_NAMES = {
    " ": "space", "%": "percent", "+": "plus", "-": "hyphen", ".": "period",
    "!": "exclam", ":": "colon", ",": "comma", "/": "slash",
    "(": "parenleft", ")": "parenright", "'": "quotesingle",
    "0": "zero", "1": "one", "2": "two", "3": "three", "4": "four",
    "5": "five", "6": "six", "7": "seven", "8": "eight", "9": "nine",
}


@dataclass
class Glyph:
    loops: list          # outline loops in font units, any orientation
    advance: int
    lsb_shift: int = 0   # x offset applied to the loops


@dataclass
class FontInfo:
    family: str
    units_per_em: int
    cap_height: int
    x_height: int
    version: str = "1.000"
    vendor: str = "MOLV"


def glyph_name(char):
    return GLYPH_NAMES.get(char, char)


def _clockwise_for_truetype(loops):
    """Outer loops clockwise, holes counter-clockwise (y up).

    A loop is a hole when an odd number of other loops contain it.
    """
    out = []
    for i, loop in enumerate(loops):
        depth = sum(inside(_interior_probe(loop), other)
                    for j, other in enumerate(loops) if j != i)
        ccw = signed_area(loop) > 0
        want_ccw = depth % 2 == 1
        out.append(loop if ccw == want_ccw else loop[::-1])
    return out


def _interior_probe(loop):
    """A point just beside the loop's first edge, away from its corners."""
    (x0, y0), (x1, y1) = loop[0], loop[1]
    return ((x0 + x1) / 2 + (y1 - y0) * 1e-4, (y0 + y1) / 2 - (x1 - x0) * 1e-4)


def _tt_glyph(glyph):
    pen = TTGlyphPen(None)
    loops = rounded_loops([[(x + glyph.lsb_shift, y) for x, y in loop]
                           for loop in glyph.loops])
    for loop in _clockwise_for_truetype(loops):
        pen.moveTo(loop[0])
        for p in loop[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def build_font(info, glyphs):
    """Font file bytes. glyphs maps a character (or '.notdef') to a Glyph."""
    upm = info.units_per_em
    descent = (upm - info.cap_height) // 2
    ascent = upm - descent

    order = [".notdef"] + [glyph_name(c) for c in glyphs if c != ".notdef"]
    fb = FontBuilder(upm, isTTF=True)
    fb.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP,
                  fontRevision=float(info.version))
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(c): glyph_name(c) for c in glyphs if c != ".notdef"})
    tt = {(".notdef" if c == ".notdef" else glyph_name(c)): _tt_glyph(g)
          for c, g in glyphs.items()}
    fb.setupGlyf(tt)
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics({
        name: (glyphs[c].advance, getattr(glyf[name], "xMin", 0))
        for c, name in ((c, ".notdef" if c == ".notdef" else glyph_name(c))
                        for c in glyphs)})
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)

    ps_name = info.family.replace(" ", "") + "-Regular"
    fb.setupNameTable({
        "copyright": "Copyright 2024 MOLV Audio",
        "familyName": info.family,
        "styleName": "Regular",
        "uniqueFontIdentifier": f"{info.version};{info.vendor};{ps_name}",
        "fullName": info.family + " Regular",
        "version": "Version " + info.version,
        "psName": ps_name,
        "manufacturer": "MOLV Audio",
    })
    y_min = min(getattr(glyf[n], "yMin", 0) for n in order)
    y_max = max(getattr(glyf[n], "yMax", 0) for n in order)
    fb.setupOS2(
        achVendID=info.vendor, usWeightClass=400, fsType=0,
        sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
        usWinAscent=max(ascent, y_max), usWinDescent=max(descent, -y_min),
        sxHeight=info.x_height, sCapHeight=info.cap_height,
        fsSelection=0x40 | 0x80,  # REGULAR, USE_TYPO_METRICS
        version=4,
    )
    fb.setupPost(underlinePosition=-descent // 2, underlineThickness=upm // 16)
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: 0x000F}  # unhinted: smooth at every size
    fb.font["gasp"] = gasp

    buf = io.BytesIO()
    fb.save(buf)
    data = buf.getvalue()
    _check(data, info, glyphs)
    return data


def _check(data, info, glyphs):
    """Reload the bytes and confirm the tables say what was meant."""
    font = TTFont(io.BytesIO(data))
    cmap = font.getBestCmap()
    missing = [c for c in glyphs if c != ".notdef" and ord(c) not in cmap]
    if missing or font["head"].unitsPerEm != info.units_per_em:
        raise RuntimeError(f"{info.family}: font did not round-trip: {missing}")

#!/usr/bin/python3
"""Writes the three pixel typefaces of the interface as outline TrueType fonts.

The Spleen console fonts (Debian package fonts-spleen) exist in the small sizes
the interface needs only as bitmaps, which an outline renderer cannot draw. This
script reads their PSF files and writes every bitmap pixel as one square of an
outline glyph, with the ascent and descent chosen so that at the height the
interface uses (at interface scale 1) one font pixel covers one screen pixel:

    Tavor Curve 6       Spleen 5x8,  drawn at 8 px
    Tavor Curve Bit 7   Spleen 6x12, drawn at 10 px (cell rows 1..10)
    BitDust Two         Spleen 5x8 emboldened by one pixel (strokes never merge), drawn at 8 px

Usage: make_fonts.py <output folder> [<folder holding spleen-*.psfu.gz>]

The output is the same, byte for byte, on every run (fixed timestamps, glyphs in
code-point order). Needs Debian's python3-fonttools.
"""

import gzip
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

PSF2_MAGIC = 0x864AB572
UNITS_PER_PIXEL = 128
# 2024-01-01 in seconds since 1904-01-01, the head table's epoch
FIXED_TIMESTAMP = 3786825600
VERSION = "Version 1.000"
SPLEEN_NOTICE = ("Outlines made from Spleen by Frederic Cambus, "
                 "under the BSD 2-Clause licence (see LICENSE-Spleen.txt).")


def read_psf2(path):
    """Returns (width, height, glyph bitmaps, {code point: glyph index})."""
    with gzip.open(path, "rb") as f:
        data = f.read()

    magic, _version, header_size, flags, count, glyph_size, height, width = \
        struct.unpack_from("<8I", data, 0)
    if magic != PSF2_MAGIC:
        raise ValueError(path + ": not a PSF2 font")

    row_bytes = (width + 7) // 8
    glyphs = []
    for i in range(count):
        start = header_size + i * glyph_size
        rows = []
        for r in range(height):
            bits = int.from_bytes(data[start + r * row_bytes:start + (r + 1) * row_bytes], "big")
            rows.append([(bits >> (row_bytes * 8 - 1 - c)) & 1 for c in range(width)])
        glyphs.append(rows)

    code_points = {}
    if flags & 1:
        table = data[header_size + count * glyph_size:]
        pos = 0
        for index in range(count):
            end = table.index(b"\xff", pos)
            singles = table[pos:end].split(b"\xfe")[0].decode("utf-8")
            for ch in singles:
                code_points.setdefault(ord(ch), index)
            pos = end + 1
    else:
        for index in range(min(count, 256)):
            code_points[index] = index

    return width, height, glyphs, code_points


def embolden(glyphs, width):
    """Each set pixel also sets its right neighbour, unless that would close a
    one-pixel gap to the next stroke: strokes widen but never merge, so a "#"
    keeps its holes (widening every pixel made it a solid block). The cell grows
    by one column."""
    result = []
    for rows in glyphs:
        new_rows = []
        for row in rows:
            wide = row + [0, 0]
            bold = [wide[c] | ((wide[c - 1] if c > 0 else 0) & (1 - wide[c + 1])) for c in range(width + 1)]
            new_rows.append(bold)
        result.append(new_rows)
    return result, width + 1


def glyph_outline(rows, first_row, ascent_rows):
    """One closed clockwise square per set pixel; rows above first_row are dropped
    only when empty (a set pixel there is kept and reaches above the ascent)."""
    pen = TTGlyphPen(None)
    for r, row in enumerate(rows):
        top = (ascent_rows - (r - first_row)) * UNITS_PER_PIXEL
        bottom = top - UNITS_PER_PIXEL
        for c, bit in enumerate(row):
            if not bit:
                continue
            left = c * UNITS_PER_PIXEL
            right = left + UNITS_PER_PIXEL
            pen.moveTo((left, bottom))
            pen.lineTo((left, top))
            pen.lineTo((right, top))
            pen.lineTo((right, bottom))
            pen.closePath()
    return pen.glyph()


def build_font(path, family, psf, first_row, ascent_rows, descent_rows, bold=False):
    width, _height, glyphs, code_points = psf
    if bold:
        glyphs, width = embolden(glyphs, width)

    # One glyph per bitmap that some code point uses, named by its lowest code point.
    names = {}
    for cp in sorted(code_points):
        index = code_points[cp]
        if index not in names:
            names[index] = "uni%04X" % cp if cp <= 0xFFFF else "u%06X" % cp

    notdef_index = code_points.get(0xFFFD)
    order = [".notdef"] + [names[i] for i in sorted(names, key=lambda i: min(
        cp for cp, g in code_points.items() if g == i))]

    cmap = {cp: names[index] for cp, index in code_points.items()}

    outlines = {}
    if notdef_index is not None:
        outlines[".notdef"] = glyph_outline(glyphs[notdef_index], first_row, ascent_rows)
    else:
        outlines[".notdef"] = TTGlyphPen(None).glyph()
    for index, name in names.items():
        outlines[name] = glyph_outline(glyphs[index], first_row, ascent_rows)

    advance = width * UNITS_PER_PIXEL
    ascent = ascent_rows * UNITS_PER_PIXEL
    descent = descent_rows * UNITS_PER_PIXEL
    units_per_em = ascent + descent

    fb = FontBuilder(units_per_em, isTTF=True)
    fb.setupHead(unitsPerEm=units_per_em, created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP,
                 fontRevision=1.0, lowestRecPPEM=ascent_rows + descent_rows)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics({name: (advance, outlines[name].xMin if outlines[name].numberOfContours else 0)
                               for name in order})
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    postscript = family.replace(" ", "") + "-Regular"
    fb.setupNameTable({
        "copyright": SPLEEN_NOTICE,
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": postscript + ";1.000",
        "fullName": family,
        "version": VERSION,
        "psName": postscript,
        "licenseDescription": "BSD 2-Clause licence",
    }, mac=False)
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent,
                sxHeight=0, sCapHeight=0,
                usWeightClass=400, fsSelection=0x40 | 0x80,
                achVendID="TVQL", xAvgCharWidth=advance,
                fsType=0, version=4)
    fb.setupPost(isFixedPitch=1, underlinePosition=-UNITS_PER_PIXEL, underlineThickness=UNITS_PER_PIXEL)
    fb.font.recalcTimestamp = False
    fb.save(path)


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: make_fonts.py <output folder> [<spleen folder>]\n")
        return 2

    out = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/consolefonts"
    os.makedirs(out, exist_ok=True)

    small = read_psf2(os.path.join(source, "spleen-5x8.psfu.gz"))
    medium = read_psf2(os.path.join(source, "spleen-6x12.psfu.gz"))

    # 5x8: baseline under row 6, one descender row. 6x12: cell rows 1..10,
    # baseline under row 8, two descender rows.
    build_font(os.path.join(out, "TavorCurve6.ttf"), "Tavor Curve 6", small, 0, 7, 1)
    build_font(os.path.join(out, "TavorCurveBit7.ttf"), "Tavor Curve Bit 7", medium, 1, 8, 2)
    build_font(os.path.join(out, "BitDustTwo.ttf"), "BitDust Two", small, 0, 7, 1, bold=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

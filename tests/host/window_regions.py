#!/usr/bin/env python3
"""Measures regions of a capture of the editor at scale 1 (design pixels).

  window_regions.py size <png>                 prints the picture's width and height
  window_regions.py sub-previews <png>         the sub's waveform and SHAPE preview are drawn
                                               as waves, not flat lines (exit status 1 if not)
  window_regions.py differ <png> <png>         the SHAPE preview differs between the two

Pixels are read through ImageMagick's convert (raw RGB), so nothing beyond Python is needed.
"""
import struct
import subprocess
import sys

# Where the editor places the previews, in design pixels (Thud2Editor::resized).
SHAPE_BOX = (960, 502, 32, 26)
PITCH_FRAME = (13, 105, 745, 364)
# The one-period preview's line colour, and the waveform's: the sub's layer colour of
# the Default skin, 0xff58aecc, and that colour darker by 0.3 as the editor sets it.
SHAPE_COLOUR = (0x58, 0xAE, 0xCC)
SUB_COLOUR = (0x43, 0x85, 0x9C)


def size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return struct.unpack(">II", header[16:24])


class Picture:
    def __init__(self, path):
        self.width, self.height = size(path)
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def region(self, box):
        x0, y0, w, h = box
        return [[self.pixel(x0 + x, y0 + y) for x in range(w)] for y in range(h)]


def distance(a, b):
    return sum(abs(p - q) for p, q in zip(a, b))


def drawn_rows(rows, colour, tolerance):
    """Per column, the rows whose pixel is near the colour."""
    columns = []
    for x in range(len(rows[0])):
        columns.append([y for y in range(len(rows)) if distance(rows[y][x], colour) <= tolerance])
    return columns


def wave(name, rows, colour, tolerance, min_heights):
    """A line or outline in the colour, drawn as a wave: across the region's columns it
    reaches many different heights over much of the region's height. A flat line stays in
    the same one or two rows in every column."""
    columns = drawn_rows(rows, colour, tolerance)
    drawn = [c for c in columns if c]
    if len(drawn) < len(columns) // 4:
        return False, "%s: missing (%d of %d columns drawn)" % (name, len(drawn), len(columns))
    span = max(max(c) for c in drawn) - min(min(c) for c in drawn) + 1
    tops = {min(c) for c in drawn}
    ok = span >= len(rows) // 4 and len(tops) >= min_heights
    return ok, "%s: drawn in %d of %d columns, over %d of %d rows, at %d different heights" % (
        name, len(drawn), len(columns), span, len(rows), len(tops))


def shape_preview(picture):
    """The one-period preview: one period of the sub's wave across its small box."""
    return wave("SHAPE", picture.region(SHAPE_BOX), SHAPE_COLOUR, 90, 6)


def sub_waveform(picture):
    """The sub's whole waveform, the filled outline behind the pitch envelope."""
    return wave("sub waveform", picture.region(PITCH_FRAME), SUB_COLOUR, 40, 20)


def main():
    command = sys.argv[1]
    if command == "size":
        print(*size(sys.argv[2]))
        return 0
    if command == "sub-previews":
        picture = Picture(sys.argv[2])
        status = 0
        for ok, text in (shape_preview(picture), sub_waveform(picture)):
            print(("  " if ok else "  FLAT: ") + text)
            status |= 0 if ok else 1
        return status
    if command == "differ":
        a, b = Picture(sys.argv[2]), Picture(sys.argv[3])
        changed = sum(distance(p, q) > 30 for ra, rb in zip(a.region(SHAPE_BOX), b.region(SHAPE_BOX)) for p, q in zip(ra, rb))
        print("  SHAPE: %d pixels changed with the harmonics" % changed)
        return 0 if changed >= 10 else 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())

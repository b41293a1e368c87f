#!/usr/bin/env python3
"""Measures regions of a capture of the editor at scale 1 (design pixels).

  window_regions.py size <png>                 prints the picture's width and height
  window_regions.py sub-previews <png>         the sub's waveform and SHAPE preview are drawn
                                               as waves, not flat lines (exit status 1 if not)
  window_regions.py differ <png> <png>         the SHAPE preview differs between the two
  window_regions.py click-wave <png>           the CLICK 1 page shows the click's waveform, not a
                                               flat line or nothing
  window_regions.py eq-curve <png>             the equaliser's response line is not flat
  window_regions.py whole-hit <png>            the whole-hit display is filled with a hit
  window_regions.py hit-wav <wav> <rate> <min seconds> <max seconds>
                                               an exported hit: 16-bit stereo WAV at the rate, of
                                               that length, at a level one hears

Pixels are read through ImageMagick's convert (raw RGB), so nothing beyond Python is needed.
"""
import struct
import subprocess
import sys

# Where the editor places the previews, in design pixels (Thud2Editor::resized and the
# Default skin's layout.xml).
SHAPE_BOX = (960, 502, 32, 26)
PITCH_FRAME = (13, 105, 745, 364)
WHOLE_HIT_BOX = (501, 538, 120, 60)
# The equaliser's graph above its frequency labels: its 0 dB line is row 230.
EQ_GRAPH = (90, 105, 665, 132)
# The one-period preview's line colour, and the waveform's: the sub's layer colour of
# the Default skin, 0xff58aecc, and that colour darker by 0.3 as the editor sets it.
SHAPE_COLOUR = (0x58, 0xAE, 0xCC)
SUB_COLOUR = (0x43, 0x85, 0x9C)
# Click 1's thumbnail: the yellow layer colour 0xffccbc57 at 60 % over the frame's
# background; the whole-hit display draws in the sub's layer colour; the equaliser's
# whole response line is its grey 0xffd3d3d3 at five sevenths.
CLICK1_COLOUR = (0x7E, 0x74, 0x39)
WHOLE_HIT_COLOUR = (0x58, 0xAE, 0xCC)
EQ_LINE_COLOUR = (0x96, 0x96, 0x96)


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


def click_wave(picture):
    """The click's waveform: a short burst, so few columns, but tall, where a missing or
    silent click draws nothing or a flat line."""
    columns = drawn_rows(picture.region(PITCH_FRAME), CLICK1_COLOUR, 30)
    drawn = [c for c in columns if c]
    pixels = sum(len(c) for c in drawn)
    span = max(max(c) for c in drawn) - min(min(c) for c in drawn) + 1 if drawn else 0
    ok = len(drawn) >= 3 and pixels >= 200 and span >= PITCH_FRAME[3] // 4
    return ok, "click 1 waveform: %d pixels in %d columns, over %d of %d rows" % (pixels, len(drawn), span, PITCH_FRAME[3])


def eq_curve(picture):
    """The whole response line: where it runs in each column (its top row); flat, it stays
    on the 0 dB row everywhere."""
    columns = drawn_rows(picture.region(EQ_GRAPH), EQ_LINE_COLOUR, 20)
    tops = [min(c) for c in columns if c]
    if len(tops) < len(columns) // 2:
        return False, "EQ curve: missing (%d of %d columns drawn)" % (len(tops), len(columns))
    spread = max(tops) - min(tops)
    return spread >= 8, "EQ curve: drawn in %d of %d columns, its rows %d apart" % (len(tops), len(columns), spread)


def whole_hit(picture):
    """The rendered hit: drawn across most of the display, tall at its start."""
    ok, text = wave("whole hit", picture.region(WHOLE_HIT_BOX), WHOLE_HIT_COLOUR, 40, 10)
    columns = drawn_rows(picture.region(WHOLE_HIT_BOX), WHOLE_HIT_COLOUR, 40)
    filled = sum(1 for c in columns if c)
    return ok and filled >= len(columns) // 2, text


def hit_wav(path, rate, shortest, longest):
    import array
    import math
    import wave as wavefile
    try:
        with wavefile.open(path, "rb") as f:
            channels, width, frames_rate, frames = f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getnframes()
            data = array.array("h", f.readframes(frames))
    except (OSError, EOFError, wavefile.Error) as e:
        return False, "exported hit: %s does not read as a WAV file (%s)" % (path, e)
    seconds = frames / frames_rate if frames_rate else 0
    peak = max((abs(v) for v in data), default=0) / 32768
    rms = math.sqrt(sum(v * v for v in data) / len(data)) / 32768 if data else 0
    db = lambda g: 20 * math.log10(g) if g > 0 else -999
    ok = (channels == 2 and width == 2 and frames_rate == rate and shortest <= seconds <= longest
          and db(peak) > -12 and db(rms) > -40)
    return ok, "exported hit: %d channels, %d bits, %d Hz, %.3f s, peak %.1f dBFS, RMS %.1f dBFS" % (
        channels, 8 * width, frames_rate, seconds, db(peak), db(rms))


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
    measures = {"click-wave": click_wave, "eq-curve": eq_curve, "whole-hit": whole_hit}
    if command in measures:
        ok, text = measures[command](Picture(sys.argv[2]))
        print(("  " if ok else "  FAIL: ") + text)
        return 0 if ok else 1
    if command == "hit-wav":
        ok, text = hit_wav(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
        print(("  " if ok else "  FAIL: ") + text)
        return 0 if ok else 1
    if command == "differ":
        a, b = Picture(sys.argv[2]), Picture(sys.argv[3])
        changed = sum(distance(p, q) > 30 for ra, rb in zip(a.region(SHAPE_BOX), b.region(SHAPE_BOX)) for p, q in zip(ra, rb))
        print("  SHAPE: %d pixels changed with the harmonics" % changed)
        return 0 if changed >= 10 else 1
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks what a gallery program wrote: every sheet at interface scale 1 and 2.

  check_gallery.py <folder>     every sheet in the folder and its sub-folders
  check_gallery.py --self-test  the check run on sheets broken on purpose must fail

A sheet comes as a pair, "<name>@1x.png" and "<name>@2x.png" (or "<name>-100.png" and
"<name>-200.png"). The pair passes when the twin at scale 2 is exactly twice as wide and
tall, neither picture is blank, and the twin, brought down to scale 1, draws what the
sheet at scale 1 draws: at most MAX_FAR of their pixels are far apart. Text and thin lines
drawn at two resolutions differ by a few percent; a sheet whose twin lacks a panel, draws
at the wrong scale or draws nothing differs by far more. What each control looks like is
the business of the unit and window tests; this check fails when a gallery writes nothing
a person can use. Pixels are compared by ImageMagick (compare, convert, identify).
"""
import pathlib
import subprocess
import sys
import tempfile

MAX_FAR = 0.08        # share of pixels that may differ by more than FUZZ
FUZZ = "19%"          # about 48 of 255 levels
MIN_COLOURS = 8       # a sheet of fewer colours is blank or a flat fill


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True)


def size(path):
    w, h = run("identify", "-format", "%w %h", str(path)).stdout.split()
    return int(w), int(h)


def colours(path):
    return int(run("identify", "-format", "%k", str(path)).stdout)


def far_pixels(one, two, width, height):
    """The pixels of one that differ by more than FUZZ from two brought down to one's size."""
    with tempfile.TemporaryDirectory() as folder:
        down = pathlib.Path(folder) / "down.png"
        run("convert", str(two), "-filter", "box", "-resize", f"{width}x{height}!", str(down))
        # compare exits 1 when the pictures differ at all; the count is on its error stream
        result = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, str(one), str(down), "null:"],
                                capture_output=True, text=True)
        if result.returncode > 1:
            raise RuntimeError(result.stderr.strip())
        return float(result.stderr.split()[0])


def twin(path):
    name = path.name
    if name.endswith("@1x.png"):
        return path.with_name(name[:-len("@1x.png")] + "@2x.png")
    if name.endswith("-100.png"):
        return path.with_name(name[:-len("-100.png")] + "-200.png")
    return None


def problems(folder):
    """Every fault of the gallery in the folder, one line each."""
    found = []
    sheets = sorted(p for p in pathlib.Path(folder).rglob("*.png") if twin(p) is not None)
    if not sheets:
        return [f"{folder}: no sheet at scale 1"]
    for one in sheets:
        two = twin(one)
        if not two.is_file():
            found.append(f"{one}: no twin at scale 2 ({two.name})")
            continue
        (w, h), (w2, h2) = size(one), size(two)
        if (w2, h2) != (2 * w, 2 * h):
            found.append(f"{two}: {w2} x {h2}, not twice {w} x {h}")
            continue
        for picture in (one, two):
            if colours(picture) < MIN_COLOURS:
                found.append(f"{picture}: blank ({colours(picture)} colours)")
        far = far_pixels(one, two, w, h) / (w * h)
        if far > MAX_FAR:
            found.append(f"{two}: {far:.1%} of its pixels differ from the sheet at scale 1 (at most {MAX_FAR:.0%})")
    return found


def self_test():
    """Sheets broken on purpose: each must be reported."""
    with tempfile.TemporaryDirectory() as folder:
        base = pathlib.Path(folder)

        def sheet(name, width, height, draw):
            run("convert", "-size", f"{width}x{height}", "xc:#202428", *draw, str(base / name))

        panel = lambda s: ["-fill", "#58aecc", "-draw", f"rectangle {10*s},{10*s} {90*s},{50*s}",
                           "-fill", "#e0e0e0", "-draw", f"circle {140*s},{40*s} {160*s},{40*s}",
                           "-fill", "#c05050", "-draw", f"rectangle {20*s},{70*s} {180*s},{90*s}"]
        # what: (drawing at scale 1, size factor and drawing of the twin, to be reported)
        cases = {
            "whole": (panel(1), 2, panel(2), False),
            "twin lacks a panel": (panel(1), 2, panel(2)[:-4], True),
            "twin at scale 1": (panel(1), 1, panel(1), True),
            "blank": ([], 2, [], True),
        }
        failures = []
        for what, (draw1, factor, draw2, should_fail) in cases.items():
            for p in base.glob("*.png"):
                p.unlink()
            sheet("sheet@1x.png", 200, 100, draw1)
            sheet("sheet@2x.png", 200 * factor, 100 * factor, draw2)
            reported = problems(folder)
            if bool(reported) != should_fail:
                failures.append(f"{what}: {'not reported' if should_fail else reported}")
        return failures


def main(argv):
    if argv[1:] == ["--self-test"]:
        failures = self_test()
        for line in failures:
            print("check_gallery self-test:", line, file=sys.stderr)
        print("check_gallery self-test:", "failed" if failures else "every broken sheet was reported")
        return 1 if failures else 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = problems(argv[1])
    for line in found:
        print(line, file=sys.stderr)
    print(f"check_gallery: {argv[1]}: " + ("faulty" if found else "every sheet whole at scale 1 and 2"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

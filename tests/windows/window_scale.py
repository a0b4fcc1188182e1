#!/usr/bin/python3
"""Compares two screenshots of the main window's client area, one at 96 DPI and one at another
DPI, and fails unless the second is the first scaled as one piece:

- the client area is the factor times as large, give or take the title bar: the window's
  outer size is what scales, and the system's frame does not scale exactly with it;
- every text lies where it lay, the factor times as far from its control's corner, and is the
  factor times as wide and as high: a text cut off is narrower, one wrapped otherwise is higher
  and narrower, one in a control left at its 96-DPI place is somewhere else;
- the split diagram and the banner are drawn from their 2x pictures: what the screen shows is
  nearer to the 2x picture, scaled to the screen, than to the 1x picture scaled alike.

  window_scale.py REFERENCE.png SHOT.png FACTOR DIAGRAM.gif DIAGRAM@2x.gif BANNER.gif BANNER@2x.gif

Prints what it measured, one line a control or picture; exits 1 at the first mismatch of the
size or a text, or after the pictures if either is not drawn from its 2x picture.
"""

import itertools
import sys

from PIL import Image, ImageChops, ImageSequence, ImageStat

# Controls with a text, at their 96-DPI places in the client area: (name, x, y, w, h). The
# hiding options are taken without their edges, where the focus ring of one of them is drawn.
TEXTS = (
    ("和或差隐藏", 330, 20, 76, 16),
    ("数1隐藏", 329, 44, 76, 16),
    ("数2隐藏", 329, 68, 76, 16),
    ("全部显示", 329, 92, 76, 16),
    ("和", 153, 20, 102, 61),
    ("数1", 115, 172, 72, 61),
    ("数2", 228, 172, 72, 61),
    ("范围", 24, 280, 40, 24),
    ("1～5分", 63, 280, 90, 20),
    ("速度", 169, 280, 40, 24),
    ("每题6秒", 209, 280, 98, 20),
    ("开始", 317, 280, 60, 31),
    ("停止", 317, 315, 60, 31),
    ("关于", 383, 280, 31, 64),
    ("练习数量：", 24, 320, 96, 24),
    ("0", 120, 320, 56, 24),
)

# Darker than this is ink: the texts are black, faces and frames lighter.
INK_LEVEL = 96

# Pictures: (name, picture's box in the client area at 96 DPI as x, y, w, h, stretched to the
# box, a part of the box that no control covers as x, y, w, h).
DIAGRAM = ("分成图", (0, 8, 432, 240), False, (100, 90, 220, 72))
BANNER = ("网站横幅", (-12, 361, 443, 61), True, (4, 364, 420, 54))

# The 2x picture must be this much nearer than the 1x one.
PICTURE_MARGIN = 0.5


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def scaled(box, factor):
    return tuple(round(value * factor) for value in box)


def ink_box(image, place):
    """The box of the ink within `place` (x, y, w, h), relative to its corner, or None."""
    x, y, w, h = place
    ink = image.crop((x, y, x + w, y + h)).convert("L").point(lambda v: 255 if v < INK_LEVEL else 0)
    return ink.getbbox()


def check_texts(reference, shot, factor):
    for name, *place in TEXTS:
        ref = ink_box(reference, place)
        if ref is None:
            fail(f"no text in {name} at 96 DPI")
        here = scaled(place, factor)
        got = ink_box(shot, here)
        print(f"{name}: ink {ref} at 96 DPI, {got} here")
        if got is None:
            fail(f"{name} shows no text")
        # Glyphs are hinted for each size, so a small text grows by a pixel or two more than
        # the factor says; a text cut off or wrapped otherwise is far off.
        for what, measured, expected in (
            ("left", got[0], ref[0] * factor),
            ("top", got[1], ref[1] * factor),
            ("width", got[2] - got[0], (ref[2] - ref[0]) * factor),
            ("height", got[3] - got[1], (ref[3] - ref[1]) * factor),
        ):
            if not (0.85 * expected - 3 <= measured <= 1.3 * expected + 3):
                fail(f"{name}: text {what} {measured}, expected {expected:.1f}")
        # A text clear of its control's edge at 96 DPI stays clear of it: one cut off there
        # has ink on the edge. (A pixel or two closer is not cut: at 1.5 device pixels per
        # pixel the controls lie between pixels.)
        for side, ref_gap, gap in (
            ("left", ref[0], got[0]),
            ("top", ref[1], got[1]),
            ("right", place[2] - ref[2], here[2] - got[2]),
            ("bottom", place[3] - ref[3], here[3] - got[3]),
        ):
            if ref_gap >= 2 and gap <= 0:
                fail(f"{name}: text cut at the {side}")


def frames(path):
    with Image.open(path) as picture:
        return [frame.convert("RGB") for frame in ImageSequence.Iterator(picture)]


def distance(shot, frame, scale, factor, box, stretch, sample):
    """Root mean square difference over `sample` between the screen and `frame`, a picture of
    `scale` device pixels per pixel, drawn as the program draws it at `factor`. Where the box's
    corner lies between device pixels, the toolkit's rounding is not ours: the nearest of a few
    shifts by fractions of a device pixel counts."""
    x, y, w, h = box
    if stretch:
        step_x, step_y = frame.width / (w * factor), frame.height / (h * factor)
    else:
        step_x = step_y = scale / factor
    sx, sy, sw, sh = scaled(sample, factor)
    seen = shot.crop((sx, sy, sx + sw, sy + sh))
    shifts = (-0.5, -0.25, 0, 0.25, 0.5)
    best = None
    for dx, dy in itertools.product(shifts, shifts):
        # From a device pixel of the sample to the picture's pixels.
        mapping = (step_x, 0, (sx - x * factor + dx) * step_x,
                   0, step_y, (sy - y * factor + dy) * step_y)
        for resample in (Image.Resampling.NEAREST, Image.Resampling.BILINEAR):
            expected = frame.transform((sw, sh), Image.Transform.AFFINE, mapping, resample)
            rms = sum(ImageStat.Stat(ImageChops.difference(seen, expected)).rms) / 3
            best = rms if best is None else min(best, rms)
    return best


def check_picture(shot, factor, picture, single, double):
    name, box, stretch, sample = picture
    # An animated picture shows one frame or another.
    near_single = min(distance(shot, f, 1, factor, box, stretch, sample) for f in frames(single))
    near_double = min(distance(shot, f, 2, factor, box, stretch, sample) for f in frames(double))
    print(f"{name}: {near_double:.2f} from the 2x picture, {near_single:.2f} from the 1x")
    drawn = near_double < PICTURE_MARGIN * near_single
    if not drawn:
        print(f"FAIL: {name} is not drawn from its 2x picture")
    return drawn


def main():
    if len(sys.argv) != 8:
        print(__doc__.strip().split("\n\n")[-2], file=sys.stderr)
        sys.exit(2)
    reference = Image.open(sys.argv[1]).convert("RGB")
    shot = Image.open(sys.argv[2]).convert("RGB")
    factor = float(sys.argv[3])

    expected = scaled(reference.size, factor)
    print(f"client area {reference.size} at 96 DPI, {shot.size} here")
    if any(abs(a - b) > max(1, 0.02 * b) for a, b in zip(shot.size, expected)):
        fail(f"client area {shot.size[0]} x {shot.size[1]}, expected {expected[0]} x {expected[1]}")
    check_texts(reference, shot, factor)
    # Each picture is told on its own.
    diagram = check_picture(shot, factor, DIAGRAM, sys.argv[4], sys.argv[5])
    banner = check_picture(shot, factor, BANNER, sys.argv[6], sys.argv[7])
    if not (diagram and banner):
        sys.exit(1)


if __name__ == "__main__":
    main()

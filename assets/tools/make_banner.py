#!/usr/bin/env python3
"""Draws the animated banner with the program's web address.

A row of glossy tiles with a shine sweeping across them, an arrow that nudges towards the
address, and the address itself in large letters of many colours. Only the tiles and the
arrow change from frame to frame; Pillow stores each frame after the first as just the
rectangle that changed, drawn over the picture before it.

The About window shows the banner cut to columns 10..442 and rows 1..60, so everything
that matters stays inside SAFE. At --scale 2 every length doubles, for screens of two
device pixels per pixel.
"""

import argparse
import math
import os
import sys

from PIL import Image, ImageChops, ImageColor, ImageDraw, ImageFont

from fonts import font_file

FONT = font_file("DejaVu Sans Condensed:bold", "DejaVuSansCondensed-Bold")

WIDTH, HEIGHT = 450, 70
FRAMES = 19
DURATION_MS = 330
COLOURS = 128             # entries in the colour table
SAFE = (12, 3, 430, 58)   # left, top, right, bottom (exclusive) of what every window shows
MID_Y = 30.5
SUPERSAMPLE = 4           # drawn this much larger than 1x, then shrunk, for smooth edges


def c(name):
    return ImageColor.getrgb(name)


BACKGROUND = c("#FFF9E6")
SHADOW = c("#E9DDBE")
TILE_COLOURS = [c("#FF6B6B"), c("#FFA94D"), c("#FFD43B"), c("#69DB7C"), c("#4DABF7")]
ARROW = c("#FF8787")
LETTER_COLOURS = [c("#F03E3E"), c("#F76707"), c("#F59F00"), c("#37B24D"),
                  c("#1098AD"), c("#1C7ED6"), c("#7048E8"), c("#D6336C")]

TILE_SIZE = 19
TILE_GAP = 4
TILES_LEFT = SAFE[0] + 4
ARROW_LENGTH = 30
GAP = 9
MAX_FONT_SIZE = 40
MIN_FONT_SIZE = 9  # the smallest that still reads clearly on the banner


def mix(colour, other, amount):
    return tuple(round(a + (b - a) * amount) for a, b in zip(colour, other))


def darker(colour, amount=0.35):
    return mix(colour, (40, 30, 60), amount)


def lighter(colour, amount=0.5):
    return mix(colour, (255, 255, 255), amount)


def scaled(values):
    return [v * SUPERSAMPLE for v in values]


def tile_boxes():
    top = MID_Y - TILE_SIZE / 2
    return [(TILES_LEFT + i * (TILE_SIZE + TILE_GAP), top,
             TILES_LEFT + i * (TILE_SIZE + TILE_GAP) + TILE_SIZE, top + TILE_SIZE)
            for i in range(len(TILE_COLOURS))]


def arrow_left():
    return tile_boxes()[-1][2] + GAP


def text_area():
    left = arrow_left() + ARROW_LENGTH + 4 + GAP  # room for the arrow's nudge
    return left, SAFE[2]


def fit_font(address):
    """The largest font, up to MAX_FONT_SIZE, in which the address fits between the arrow
    and the right margin, and inside the banner's height with its outline and shadow."""
    left, right = text_area()
    for size in range(MAX_FONT_SIZE, MIN_FONT_SIZE - 1, -1):
        font = ImageFont.truetype(FONT, size * SUPERSAMPLE)
        x0, y0, x1, y1 = font.getbbox(address, stroke_width=outline_width(size) * SUPERSAMPLE)
        if (x1 - x0) / SUPERSAMPLE + 2 <= right - left and \
                (y1 - y0) / SUPERSAMPLE + 2 <= SAFE[3] - SAFE[1]:
            return size, font
    raise SystemExit(f"make_banner: the address {address!r} is too long for the banner "
                     f"({len(address)} characters)")


def outline_width(size):
    return max(1, round(size / 14))


def draw_text(canvas, address):
    size, font = fit_font(address)
    stroke = outline_width(size) * SUPERSAMPLE
    left, right = text_area()
    x0, y0, x1, y1 = font.getbbox(address, stroke_width=stroke)
    x = left * SUPERSAMPLE + ((right - left) * SUPERSAMPLE - (x1 - x0)) / 2 - x0
    y = MID_Y * SUPERSAMPLE - (y0 + y1) / 2
    pen = ImageDraw.Draw(canvas)
    shadow = 2 * SUPERSAMPLE
    pen.text((x + shadow, y + shadow), address, font=font, fill=SHADOW, stroke_width=stroke,
             stroke_fill=SHADOW)
    for i, letter in enumerate(address):
        colour = LETTER_COLOURS[i % len(LETTER_COLOURS)]
        pen.text((x, y), letter, font=font, fill=colour, stroke_width=stroke,
                 stroke_fill=darker(colour))
        x += font.getlength(letter)


def draw_tiles(canvas, frame):
    pen = ImageDraw.Draw(canvas)
    faces = Image.new("L", canvas.size, 0)
    face_pen = ImageDraw.Draw(faces)
    for box, colour in zip(tile_boxes(), TILE_COLOURS):
        x0, y0, x1, y1 = box
        radius = 4 * SUPERSAMPLE
        pen.rounded_rectangle(scaled((x0 + 2, y0 + 2, x1 + 2, y1 + 2)), radius, fill=SHADOW)
        pen.rounded_rectangle(scaled(box), radius, fill=darker(colour, 0.25))
        face = scaled((x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2))
        pen.rounded_rectangle(face, 3 * SUPERSAMPLE, fill=colour)
        face_pen.rounded_rectangle(face, 3 * SUPERSAMPLE, fill=191)  # the shine's opacity
        gloss = scaled((x0 + 3, y0 + 2.5, x1 - 3, y0 + TILE_SIZE * 0.45))
        pen.rounded_rectangle(gloss, 2.5 * SUPERSAMPLE, fill=lighter(colour, 0.55))

    # The shine is a slanted band that crosses all tiles once per loop.
    boxes = tile_boxes()
    sweep_from, sweep_to = boxes[0][0] - 4, boxes[-1][2] + 4
    shine_x = sweep_from + (sweep_to - sweep_from) * frame / (FRAMES - 1)
    band = Image.new("L", canvas.size, 0)
    top, bottom = MID_Y - TILE_SIZE, MID_Y + TILE_SIZE
    slant = 0.6 * TILE_SIZE
    ImageDraw.Draw(band).polygon(scaled((shine_x - 3 + slant, top, shine_x + 3 + slant, top,
                                         shine_x + 3 - slant, bottom,
                                         shine_x - 3 - slant, bottom)), fill=255)
    canvas.paste((255, 255, 255), mask=ImageChops.multiply(faces, band))


def arrow_offset(frame):
    # Two gentle nudges towards the address per loop.
    return round(2 - 2 * math.cos(4 * math.pi * frame / FRAMES))


def draw_arrow(canvas, frame):
    x0 = arrow_left() + arrow_offset(frame)
    tip = x0 + ARROW_LENGTH
    head = tip - 13
    pen = ImageDraw.Draw(canvas)
    for dx, colour, inset in ((2, SHADOW, 0), (0, darker(ARROW, 0.3), 0), (0, ARROW, 1.3)):
        pen.rounded_rectangle(scaled((x0 + dx + inset, MID_Y - 4 + dx + inset,
                                      head + 2 + dx - inset, MID_Y + 4 + dx - inset)),
                              max(1, (3 - inset) * SUPERSAMPLE), fill=colour)
        pen.polygon(scaled((head + dx + inset, MID_Y - 10 + dx + 2 * inset,
                            tip - 1.5 + dx - 2 * inset, MID_Y + dx,
                            head + dx + inset, MID_Y + 10 + dx - 2 * inset)), fill=colour)


def draw_frames(address, scale):
    base = Image.new("RGB", (WIDTH * SUPERSAMPLE, HEIGHT * SUPERSAMPLE), BACKGROUND)
    draw_text(base, address)
    frames = []
    for frame in range(FRAMES):
        canvas = base.copy()
        draw_tiles(canvas, frame)
        draw_arrow(canvas, frame)
        frames.append(canvas.resize((WIDTH * scale, HEIGHT * scale), Image.Resampling.LANCZOS))
    return frames


def with_one_palette(frames):
    """The frames in one shared table of COLOURS colours, the background exactly in it."""
    width, height = frames[0].size
    all_frames = Image.new("RGB", (width, height * len(frames)))
    for i, frame in enumerate(frames):
        all_frames.paste(frame, (0, i * height))
    reference = all_frames.quantize(COLOURS, method=Image.Quantize.MEDIANCUT)
    # The nearest entry becomes the background itself, so the margins stay one colour.
    palette = reference.getpalette()[:3 * COLOURS]
    palette += [0] * (3 * COLOURS - len(palette))
    nearest = min(range(COLOURS), key=lambda i: sum(
        (palette[3 * i + k] - BACKGROUND[k]) ** 2 for k in range(3)))
    palette[3 * nearest:3 * nearest + 3] = BACKGROUND
    reference.putpalette(palette)
    return [frame.quantize(palette=reference, dither=Image.Dither.NONE) for frame in frames]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--scale", type=int, default=1, choices=(1, 2))
    parser.add_argument("address", help="the web address to show, without its scheme")
    parser.add_argument("output")
    args = parser.parse_args()
    address = args.address.strip()
    if not address or not address.isprintable() or not address.isascii():
        sys.exit(f"make_banner: cannot draw the address {args.address!r}")
    frames = with_one_palette(draw_frames(address, args.scale))
    # Given the palette, Pillow writes it once as the global table and no frame its own.
    # Published whole under its name, so the build never takes half a picture.
    partial = args.output + ".partial"
    frames[0].save(partial, "GIF", save_all=True, append_images=frames[1:],
                   palette=frames[0].getpalette()[:3 * COLOURS], duration=DURATION_MS, loop=0,
                   disposal=1, optimize=False)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the split diagram that the main window shows behind its three number labels.

A box for the whole at the top, two strokes fanning out below it, and a box for each part.
The box outlines lie at fixed pixels because the number labels are placed just inside
them; the strokes stop short of the boxes so that no label ever covers a stroke. At --scale 2
every length doubles, the grey lines included, for screens of two device pixels per pixel.
"""

import argparse
import os

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 421, 238

WHITE = 255
GREY = 136
BLACK = 0

# Outlines, inclusive pixel coordinates (left, top, right, bottom).
WHOLE_BOX = (152, 10, 256, 73)
PART_BOXES = ((113, 162, 188, 225), (226, 162, 301, 225))

STROKE_WIDTH = 6  # with round ends
STROKE_GAP = 5    # clear pixels between a stroke's end and a box outline
SUPERSAMPLE = 4   # the strokes are drawn this much larger and shrunk, for smooth edges
LEVELS = 16       # grey levels kept; the picture is stored with a colour table this small


def centre_x(box):
    return (box[0] + box[2] + 1) / 2


def strokes():
    """Both strokes start side by side under the whole box and end above a part's centre."""
    radius = STROKE_WIDTH / 2
    top = WHOLE_BOX[3] + 1 + STROKE_GAP + radius
    bottom = PART_BOXES[0][1] - STROKE_GAP - radius
    apex = centre_x(WHOLE_BOX)
    return [((apex - 4, top), (centre_x(PART_BOXES[0]), bottom)),
            ((apex + 4, top), (centre_x(PART_BOXES[1]), bottom))]


def draw(scale):
    big = scale * SUPERSAMPLE
    strokes_image = Image.new("L", (WIDTH * big, HEIGHT * big), WHITE)
    pen = ImageDraw.Draw(strokes_image)
    radius = STROKE_WIDTH / 2 * big
    for ends in strokes():
        points = [(x * big, y * big) for x, y in ends]
        pen.line(points, fill=BLACK, width=round(STROKE_WIDTH * big))
        for x, y in points:
            pen.ellipse((x - radius, y - radius, x + radius, y + radius), fill=BLACK)
    picture = strokes_image.resize((WIDTH * scale, HEIGHT * scale), Image.Resampling.BOX)
    # Few grey levels keep the file small; black and white stay exact.
    step = 255 // (LEVELS - 1)
    picture = picture.point(lambda v: round(v / step) * step)

    # The outlines go on last so they stay exactly grey, each line `scale` pixels wide.
    pen = ImageDraw.Draw(picture)
    pen.rectangle((0, 0, WIDTH * scale - 1, scale - 1), fill=GREY)
    pen.rectangle((0, 0, scale - 1, HEIGHT * scale - 1), fill=GREY)
    for left, top, right, bottom in (WHOLE_BOX,) + PART_BOXES:
        pen.rectangle((left * scale, top * scale, (right + 1) * scale - 1, (bottom + 1) * scale - 1),
                      outline=GREY, width=scale)
    return picture


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--scale", type=int, default=1, choices=(1, 2))
    parser.add_argument("output")
    args = parser.parse_args()
    picture = draw(args.scale)
    # The window's definition asks for GIF89a; Pillow writes 87a when no extension needs 89a.
    picture.info["version"] = b"89a"
    # Published whole under its name, so the build never takes half a picture.
    partial = args.output + ".partial"
    picture.save(partial, "GIF", optimize=True)
    os.replace(partial, args.output)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program icon, a glossy green ball with yellow lettering: as an ICO file for the
windows and as PNGs with a smooth alpha channel for the desktop's icon theme.

The ICO holds one 48 x 48 image in 24-bit colour with a one-bit mask: 40 bytes of header,
48 rows of 144 bytes of colour and 48 rows of 8 bytes of mask, 7336 bytes in all. Pillow's
own ICO writer stores PNG, or a bitmap with an empty mask, so the few bytes around Pillow's
bitmap are put together here.

    make_icon.py ICO PNG_DIR    # PNG_DIR/NxN.png for every size in THEME_SIZES
"""

import argparse
import io
import os
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFont, ImageOps

from fonts import font_file

FONT = font_file("DejaVu Sans:bold", "DejaVuSans-Bold")

ICO_SIZE = 48
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DRAWN = 1024  # every size is shrunk from one drawing this large
LETTERING = "1+2"

RIM = "#1E6B30"
BALL_LIGHT = "#9BE8A5"
BALL_MID = "#40C057"
BALL_DARK = "#237A36"
LETTER = "#FFE14D"
LETTER_EDGE = "#1D5C2B"


def units(value):
    """A length on the 48-pixel icon, in pixels of the drawing."""
    return round(value * DRAWN / ICO_SIZE)


def ellipse_mask(box, fill=255):
    mask = Image.new("L", (DRAWN, DRAWN), 0)
    ImageDraw.Draw(mask).ellipse([units(v) for v in box], fill=fill)
    return mask


def draw():
    """The icon as RGBA at DRAWN x DRAWN pixels."""
    # A sphere lit from the upper left: light there, deep green towards the lower right.
    light = Image.radial_gradient("L").resize((units(2 * 23.5 * 1.55),) * 2)
    shading = Image.new("L", (DRAWN, DRAWN), 255)
    shading.paste(light, (units(16) - light.width // 2, units(14) - light.height // 2))
    ball = ImageOps.colorize(shading, BALL_LIGHT, BALL_DARK, BALL_MID, midpoint=115)

    picture = Image.new("RGB", (DRAWN, DRAWN), RIM)
    picture.paste(ball, mask=ellipse_mask((1.9, 1.9, 46.1, 46.1)))

    font = ImageFont.truetype(FONT, units(17))
    pen = ImageDraw.Draw(picture)
    pen.text((DRAWN / 2, units(27)), LETTERING, font=font, anchor="mm", fill=LETTER,
             stroke_width=units(1.3), stroke_fill=LETTER_EDGE)

    # The gloss: a bright cap on the upper half, fading downwards, over everything.
    fade = Image.linear_gradient("L").resize((DRAWN, DRAWN)).point(
        lambda v: max(0, min(255, round(255 * (0.9 - (v / 255 * 48 - 3) / 17)))))
    gloss = ImageChops.multiply(ellipse_mask((10, 3.5, 38, 18.5)), fade)
    picture.paste("white", mask=gloss)

    picture.putalpha(ellipse_mask((0.5, 0.5, 47.5, 47.5)))
    return picture


def ico(picture):
    """One 48 x 48 entry: BITMAPINFOHEADER, bottom-up BGR rows, bottom-up AND mask rows."""
    visible = picture.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    colour = Image.new("RGB", picture.size)  # black where masked, as icons store it
    colour.paste(picture.convert("RGB"), mask=visible)
    dib = io.BytesIO()
    colour.save(dib, "DIB")
    bitmap = bytearray(dib.getvalue())
    mask = ImageOps.flip(ImageOps.invert(visible)).convert("1")
    row = mask.width // 8
    padded = -row % 4
    bits = b"".join(mask.tobytes()[y * row:(y + 1) * row] + bytes(padded)
                    for y in range(mask.height))
    # The header's height counts colour and mask; its image size, both.
    struct.pack_into("<i", bitmap, 8, 2 * ICO_SIZE)
    struct.pack_into("<I", bitmap, 20, len(bitmap) - 40 + len(bits))
    image = bytes(bitmap) + bits
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", ICO_SIZE, ICO_SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def publish(path, data):
    """Writes under a temporary name and renames, so a reader never sees half a file."""
    partial = path + ".partial"
    with open(partial, "wb") as out:
        out.write(data)
    os.replace(partial, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("ico_output")
    parser.add_argument("png_directory")
    args = parser.parse_args()
    picture = draw()
    publish(args.ico_output, ico(picture.resize((ICO_SIZE,) * 2, Image.Resampling.LANCZOS)))
    os.makedirs(args.png_directory, exist_ok=True)
    for size in THEME_SIZES:
        png = io.BytesIO()
        picture.resize((size, size), Image.Resampling.LANCZOS).save(png, "PNG", optimize=True)
        publish(os.path.join(args.png_directory, f"{size}x{size}.png"), png.getvalue())


if __name__ == "__main__":
    main()

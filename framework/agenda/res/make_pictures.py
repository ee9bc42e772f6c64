#!/usr/bin/env python3
"""Draws the planning calendar's pictures: the sixteen colour swatches of the day types (BM_NEGRO
... BM_AZULCLARO, 28 x 12: the colour inside a grey frame, so that black and white swatches keep
their edge on any row colour) and BMP_INFORMACION (the notice's "i" in a blue disc, 32 x 32,
whose top-left pixel, magenta, is the colour that masked drawing leaves out). 24-bit BMPs. Run
from this folder; the outputs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from bmp24 import bmp24  # noqa: E402

# Resource name and Windows colour number (red + 256 x green + 65536 x blue).
SWATCHES = [
    ("BM_NEGRO", 0), ("BM_ROSA", 8388736), ("BM_ROSACLARO", 16711935), ("BM_CYAN", 8421376),
    ("BM_CYANCLARO", 16776960), ("BM_ROJOCLARO", 255), ("BM_VERDE", 32768),
    ("BM_VERDECLARO", 65280), ("BM_BLANCO", 16777215), ("BM_GRIS", 12632256),
    ("BM_MARRON", 32896), ("BM_ROJO", 128), ("BM_AMARILLO", 65535), ("BM_GRISCLARO", 8421504),
    ("BM_AZUL", 8388608), ("BM_AZULCLARO", 16711680),
]
FRAME = (96, 96, 96)
BACK = (255, 0, 255)


def rgb(colour):
    return (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)


def swatch(colour, width=28, height=12):
    px = [[rgb(colour)] * width for _ in range(height)]
    for x in range(width):
        px[0][x] = px[height - 1][x] = FRAME
    for y in range(height):
        px[y][0] = px[y][width - 1] = FRAME
    return px


def information():
    """A blue disc with a white rim and a white "i"."""
    px = [[BACK] * 32 for _ in range(32)]
    c = 15.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - c, y - c)
            if d > 15.0:
                continue
            if d > 13.8:
                px[y][x] = (0, 40, 120)
            elif d > 12.2:
                px[y][x] = (255, 255, 255)
            else:
                shade = min(1.0, (y + 4) / 36)
                px[y][x] = (int(60 - 40 * shade), int(120 - 60 * shade), int(230 - 60 * shade))
    for y in range(7, 11):  # the dot
        for x in range(14, 18):
            px[y][x] = (255, 255, 255)
    for y in range(13, 24):  # the stem with its foot
        for x in range(14, 18):
            px[y][x] = (255, 255, 255)
    for x in range(12, 20):
        px[24][x] = px[25][x] = (255, 255, 255)
    for x in range(12, 14):
        px[13][x] = (255, 255, 255)
    return px


if __name__ == "__main__":
    for name, colour in SWATCHES:
        with open(name.lower() + ".bmp", "wb") as f:
            f.write(bmp24(swatch(colour)))
    with open("bmp_informacion.bmp", "wb") as f:
        f.write(bmp24(information()))

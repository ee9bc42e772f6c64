#!/usr/bin/env python3
"""Draws the address book's and the planning's pictures. The labels': BMPCHECKED and BMPUNCHECKED
(16 x 16, a contact marked or not for a label in the selection browse), BMP_VERT and BMP_HORZ
(32 x 32, the vertical and the horizontal measures of a label format) and BMP_INTERROGACION
(32 x 32, the token help). The planning's: the sixteen colour swatches of the day types
(BM_NEGRO ... BM_AZULCLARO, 28 x 12: the colour inside a grey frame, so that black and white
swatches keep their edge on any row colour) and BMP_INFORMACION (the notice's "i" in a blue disc,
32 x 32). 24-bit BMPs; in the 32 x 32 and 16 x 16 ones the top-left pixel, magenta, is the colour
that masked drawing leaves out. Run from this folder; the outputs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from bmp24 import bmp24  # noqa: E402

BACK = (255, 0, 255)
DARK = (40, 40, 40)
BLUE = (30, 60, 160)


def canvas(size):
    return [[BACK] * size for _ in range(size)]


def box(checked):
    """A white check box with a grey frame; a dark green tick when checked."""
    px = canvas(16)
    for y in range(2, 15):
        for x in range(1, 14):
            edge = x in (1, 13) or y in (2, 14)
            px[y][x] = (110, 110, 110) if edge else (255, 255, 255)
    if checked:
        tick = [(3, 8), (4, 9), (5, 10), (6, 11), (7, 10), (8, 9), (9, 8), (10, 7), (11, 6)]
        for x, y in tick:
            for dy in (0, 1):
                px[y + dy - 2][x] = (0, 110, 0)
    return px


def arrow(vertical):
    """A double-headed blue arrow between two dark stops: a height (vertical) or a width."""
    px = canvas(32)
    for k in range(4, 28):
        for w in (-1, 0):
            if vertical:
                px[k][15 + w] = BLUE
            else:
                px[15 + w][k] = BLUE
    for k in range(6):
        for s in range(-k, k + 1):
            if vertical:
                px[4 + k][15 + s] = BLUE
                px[27 - k][15 + s] = BLUE
            else:
                px[15 + s][4 + k] = BLUE
                px[15 + s][27 - k] = BLUE
    for k in range(6, 26):
        if vertical:
            px[2][k] = DARK
            px[29][k] = DARK
        else:
            px[k][2] = DARK
            px[k][29] = DARK
    return px


def question():
    """A blue disc with a white question mark."""
    px = canvas(32)
    c = 15.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - c, y - c)
            if d <= 15:
                px[y][x] = (20, 40, 120) if d > 13.8 else (50, 100, 210)
    white = (255, 255, 255)
    for y in range(6, 24):
        for x in range(6, 26):
            d = math.hypot(x - 15.5, y - 11.5)
            if 3.5 <= d <= 6.5 and (y <= 11.5 or x >= 15.5):
                px[y][x] = white
    for y in range(12, 20):
        for x in (15, 16, 17):
            if y >= 16 or x >= 16:
                px[y][x] = white
    for y in (22, 23, 24, 25):
        for x in (14, 15, 16, 17):
            px[y][x] = white
    return px



# Resource name and Windows colour number (red + 256 x green + 65536 x blue).
SWATCHES = [
    ("BM_NEGRO", 0), ("BM_ROSA", 8388736), ("BM_ROSACLARO", 16711935), ("BM_CYAN", 8421376),
    ("BM_CYANCLARO", 16776960), ("BM_ROJOCLARO", 255), ("BM_VERDE", 32768),
    ("BM_VERDECLARO", 65280), ("BM_BLANCO", 16777215), ("BM_GRIS", 12632256),
    ("BM_MARRON", 32896), ("BM_ROJO", 128), ("BM_AMARILLO", 65535), ("BM_GRISCLARO", 8421504),
    ("BM_AZUL", 8388608), ("BM_AZULCLARO", 16711680),
]
FRAME = (96, 96, 96)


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
    for name, picture in (("bmpchecked.bmp", box(True)), ("bmpunchecked.bmp", box(False)),
                          ("bmp_vert.bmp", arrow(True)), ("bmp_horz.bmp", arrow(False)),
                          ("bmp_interrogacion.bmp", question()),
                          ("bmp_informacion.bmp", information())):
        with open(name, "wb") as f:
            f.write(bmp24(picture))
    for name, colour in SWATCHES:
        with open(name.lower() + ".bmp", "wb") as f:
            f.write(bmp24(swatch(colour)))

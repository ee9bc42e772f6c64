#!/usr/bin/env python3
"""Draws the address labels' pictures: BMPCHECKED and BMPUNCHECKED (16 x 16, a contact marked or
not for a label in the selection browse), BMP_VERT and BMP_HORZ (32 x 32, the vertical and the
horizontal measures of a label format) and BMP_INTERROGACION (32 x 32, the token help); the
address book's BMP_INFORMACION (32 x 32, the notice of an import) and LIBRERIA_AGENDA (16 x 16,
the address-book window's icon: an open address book); the planning's LIBRERIA_PLANNING (16 x 16,
the planning window's icon: a calendar sheet with its coloured days) and the sixteen colour
swatches of its day types (BM_NEGRO ... BM_AZULCLARO, 28 x 12: the colour inside a grey frame,
so that black and white swatches keep their edge on any row colour). 24-bit BMPs; in all but the
swatches the top-left pixel, magenta, is the colour that masked drawing leaves out. Run from this
folder; the outputs are committed."""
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


def blue_disc():
    """The round blue ground of the question and information pictures, 32 x 32."""
    px = canvas(32)
    c = 15.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - c, y - c)
            if d <= 15:
                px[y][x] = (20, 40, 120) if d > 13.8 else (50, 100, 210)
    return px


def question():
    """A blue disc with a white question mark."""
    px = blue_disc()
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


def information():
    """A blue disc with a white letter i."""
    px = blue_disc()
    white = (255, 255, 255)
    for y in (7, 8, 9, 10):
        for x in (14, 15, 16, 17):
            px[y][x] = white
    for y in range(13, 25):
        for x in (14, 15, 16, 17):
            px[y][x] = white
    for x in range(12, 20):
        px[24][x] = white
        px[25][x] = white
    for x in (12, 13):
        px[13][x] = white
    return px


def address_book():
    """An open book with a red cover and lines of names on its white pages."""
    px = canvas(16)
    red = (200, 30, 30)
    for y in range(2, 15):
        for x in range(0, 16):
            px[y][x] = red
    for y in range(3, 14):
        for x in list(range(1, 7)) + list(range(9, 15)):
            px[y][x] = (255, 255, 255)
    for y in (5, 7, 9, 11):
        for x in list(range(2, 6)) + list(range(10, 14)):
            px[y][x] = DARK
    for y in range(2, 15):
        px[y][7] = px[y][8] = (120, 10, 10)
    return px


# Resource name and Windows colour number (red + 256 x green + 65536 x blue).
SWATCHES = [
    ("BM_NEGRO", 0), ("BM_ROSA", 8388736), ("BM_ROSACLARO", 16711935), ("BM_CYAN", 8421376),
    ("BM_CYANCLARO", 16776960), ("BM_ROJOCLARO", 255), ("BM_VERDE", 32768),
    ("BM_VERDECLARO", 65280), ("BM_BLANCO", 16777215), ("BM_GRIS", 12632256),
    ("BM_MARRON", 32896), ("BM_ROJO", 128), ("BM_AMARILLO", 65535), ("BM_GRISCLARO", 8421504),
    ("BM_AZUL", 8388608), ("BM_AZULCLARO", 16711680),
]


def rgb(colour):
    return (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)


def swatch(colour, width=28, height=12):
    frame = (96, 96, 96)
    px = [[rgb(colour)] * width for _ in range(height)]
    for x in range(width):
        px[0][x] = px[height - 1][x] = frame
    for y in range(height):
        px[y][0] = px[y][width - 1] = frame
    return px


def planning():
    """A calendar sheet: a red top band with two rings, a grid of grey days, two of them blue."""
    px = canvas(16)
    for y in range(2, 15):
        for x in range(1, 15):
            px[y][x] = DARK if x in (1, 14) or y in (2, 14) else (255, 255, 255)
    for y in range(3, 6):
        for x in range(2, 14):
            px[y][x] = (200, 30, 30)
    for x in (4, 11):
        px[1][x] = px[2][x] = DARK
    for row, y in enumerate((7, 10, 12)):
        for col, x in enumerate((3, 6, 9, 12)):
            colour = (30, 60, 160) if col == 3 and row < 2 else (128, 128, 128)
            px[y][x] = px[y][x + 1] = colour
    return px



if __name__ == "__main__":
    for name, picture in (("bmpchecked.bmp", box(True)), ("bmpunchecked.bmp", box(False)),
                          ("bmp_vert.bmp", arrow(True)), ("bmp_horz.bmp", arrow(False)),
                          ("bmp_interrogacion.bmp", question()),
                          ("bmp_informacion.bmp", information()),
                          ("libreria_agenda.bmp", address_book()),
                          ("libreria_planning.bmp", planning())):
        with open(name, "wb") as f:
            f.write(bmp24(picture))
    for name, colour in SWATCHES:
        with open(name.lower() + ".bmp", "wb") as f:
            f.write(bmp24(swatch(colour)))

#!/usr/bin/env python3
"""Draws the folder's pictures, each 32 x 32: the printer-driver notice's BMP_LOGO_QZ_INIT_PRN (a
printer with a sheet coming out of it and a red exclamation mark on the sheet), the online
service's QUORVIA_BITMAP (a magnifying glass over an office block) and its traffic lights
QUORVIA_SEMAFORO_VERDE, _AMARILLO and _ROJO (the lit lamp bright, the others dark). Each a 24-bit BMP whose top-left pixel,
magenta, is the colour that masked drawing leaves out; edges against it are hard so that no
magenta fringe shows. Run from this folder; the output is committed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from bmp24 import bmp24  # noqa: E402

BACK = (255, 0, 255)
BODY = (128, 128, 128)
EDGE = (48, 48, 48)
SLOT = (32, 32, 32)
PAPER = (255, 255, 255)
MARK = (200, 0, 0)
LIGHT = (0, 160, 0)


def printer():
    p = [[BACK] * 32 for _ in range(32)]
    # The sheet fed in at the back.
    for y in range(2, 12):
        for x in range(9, 23):
            p[y][x] = EDGE if x in (9, 22) or y == 2 else PAPER
    # The body with its paper slot and a green light.
    for y in range(11, 23):
        for x in range(2, 30):
            p[y][x] = EDGE if x in (2, 29) or y in (11, 22) else BODY
    for x in range(7, 25):
        p[19][x] = SLOT
    for y in (14, 15):
        for x in (25, 26):
            p[y][x] = LIGHT
    # The sheet coming out, with the exclamation mark.
    for y in range(20, 31):
        for x in range(8, 24):
            p[y][x] = EDGE if x in (8, 23) or y == 30 else PAPER
    for y in range(21, 27):
        for x in (15, 16):
            p[y][x] = MARK
    for y in (28, 29):
        for x in (15, 16):
            p[y][x] = MARK
    return p


with open("bmp_logo_qz_init_prn.bmp", "wb") as f:
    f.write(bmp24(printer()))


GLASS = (96, 160, 224)
BLOCK = (176, 176, 176)
WINDOW = (40, 80, 160)
RIM = (32, 32, 32)
HANDLE = (120, 60, 20)


def quorvia():
    p = [[BACK] * 32 for _ in range(32)]
    # The office block with its rows of windows.
    for y in range(4, 30):
        for x in range(3, 17):
            p[y][x] = EDGE if x in (3, 16) or y in (4, 29) else BLOCK
    for y in range(7, 27, 4):
        for x in (6, 7, 12, 13):
            p[y][x] = WINDOW
            p[y + 1][x] = WINDOW
    # The glass: a ring with a light lens and a handle down to the right corner.
    cx, cy, r = 19, 13, 8
    for y in range(32):
        for x in range(32):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= (r - 2) ** 2:
                p[y][x] = GLASS
            elif d <= r * r:
                p[y][x] = RIM
    for i in range(9):
        for w in (0, 1, 2):
            x, y = 24 + i + w - 1, 19 + i
            if 0 <= x < 32 and 0 <= y < 32:
                p[y][x] = HANDLE
    return p


def traffic_light(lit):
    colours = [((230, 0, 0), (90, 0, 0)), ((250, 200, 0), (100, 80, 0)), ((0, 200, 0), (0, 80, 0))]
    p = [[BACK] * 32 for _ in range(32)]
    for y in range(1, 31):
        for x in range(9, 23):
            p[y][x] = EDGE if x in (9, 22) or y in (1, 30) else (64, 64, 64)
    for lamp, (bright, dark) in enumerate(colours):
        cy = 6 + lamp * 10
        for y in range(cy - 4, cy + 5):
            for x in range(11, 21):
                if (x - 15.5) ** 2 + (y - cy) ** 2 <= 16:
                    p[y][x] = bright if lamp == lit else dark
    return p


with open("quorvia_bitmap.bmp", "wb") as f:
    f.write(bmp24(quorvia()))
for name, lamp in (("rojo", 0), ("amarillo", 1), ("verde", 2)):
    with open("quorvia_semaforo_%s.bmp" % name, "wb") as f:
        f.write(bmp24(traffic_light(lamp)))

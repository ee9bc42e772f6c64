#!/usr/bin/env python3
"""Draws the folder's pictures: each 32 x 32, the printer-driver notice's BMP_LOGO_QZ_INIT_PRN (a
printer with a sheet coming out of it and a red exclamation mark on the sheet), the online
service's QUORVIA_BITMAP (a magnifying glass over an office block) and its traffic lights
QUORVIA_SEMAFORO_VERDE, _AMARILLO and _ROJO (the lit lamp bright, the others dark); and, 48 x 48,
the tips' BMPINTRO (a lit bulb with its screw base and rays). Each a 24-bit BMP whose top-left
pixel, magenta, is the colour that masked drawing leaves out; edges against it are hard so that
no magenta fringe shows. Run from this folder; the output is committed."""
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


def bulb():
    size = 48
    p = [[BACK] * size for _ in range(size)]
    glass, glow, base, rays = (255, 220, 40), (255, 245, 170), (140, 140, 150), (230, 170, 0)
    cx, cy, r = 24, 19, 12
    for y in range(size):
        for x in range(size):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= r * r:
                p[y][x] = EDGE if d2 > (r - 1.3) ** 2 else glass
    # The neck between the glass and the base.
    for y in range(29, 34):
        for x in range(18, 31):
            p[y][x] = EDGE if x in (18, 30) else glass
    # A highlight on the glass.
    for y in range(12, 19):
        for x in range(17, 20):
            if (x - 18) ** 2 + (y - 15) ** 2 <= 5:
                p[y][x] = glow
    # The screw base: grey rings with dark threads, and the contact at the bottom.
    for y in range(34, 42):
        for x in range(19, 30):
            p[y][x] = EDGE if x in (19, 29) or y % 2 == 1 else base
    for y in range(42, 45):
        for x in range(22, 27):
            p[y][x] = EDGE
    # Rays around the glass.
    for (x0, y0, dx, dy) in ((24, 2, 0, -1), (7, 19, -1, 0), (41, 19, 1, 0),
                             (11, 6, -1, -1), (37, 6, 1, -1)):
        for i in range(4):
            for w in (0, 1):
                x, y = x0 + dx * i + (w if dy else 0), y0 + dy * i + (w if dx else 0)
                if 0 <= x < size and 0 <= y < size:
                    p[y][x] = rays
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
with open("bmpintro.bmp", "wb") as f:
    f.write(bmp24(bulb()))

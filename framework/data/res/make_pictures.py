#!/usr/bin/env python3
"""Draws the data dialogs' pictures: BMP_STOP (the lock question), BMP_BOMBA (the delete
confirmation), both 32 x 32, and lupaDate (the working-date dialog's calendar button), 16 x 16.
24-bit BMPs whose top-left pixel, magenta, is the colour that masked drawing leaves out; edges
against it are hard so that no magenta fringe shows. Run from this folder; the outputs are
committed."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from bmp24 import bmp24  # noqa: E402

BACK = (255, 0, 255)


def canvas(size):
    return [[BACK] * size for _ in range(size)]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def octagon_distance(x, y, c, r):
    """How far inside a regular octagon of circumradius-like size r centred at c (pixels)."""
    dx, dy = abs(x - c), abs(y - c)
    return r - max(dx, dy, (dx + dy) / math.sqrt(2))


def stop():
    """A red octagon with a white rim and a white bar: stop."""
    px = canvas(32)
    c = 15.5
    for y in range(32):
        for x in range(32):
            d = octagon_distance(x, y, c, 15.2)
            if d < 0:
                continue
            if d < 1.2:
                px[y][x] = (90, 0, 0)  # dark edge
            elif d < 3.0:
                px[y][x] = (255, 255, 255)  # rim
            else:
                shade = min(1.0, (y + 4) / 36)
                px[y][x] = mix((235, 40, 40), (170, 0, 0), shade)
    for y in range(13, 19):
        for x in range(7, 25):
            px[y][x] = (255, 255, 255)
    return px


def bomb():
    """A black round bomb with a highlight, its fuse to the top right and a spark."""
    px = canvas(32)
    cx, cy, r = 13.5, 19.5, 10.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                light = max(0.0, 1 - math.hypot(x - (cx - 4), y - (cy - 4)) / 7)
                px[y][x] = mix((20, 20, 28), (150, 150, 170), light * 0.8)
    # The neck the fuse comes out of, on the sphere's upper right.
    for y in range(6, 14):
        for x in range(17, 26):
            if abs(x - 21) + abs(y - 10) <= 3:
                px[y][x] = (70, 70, 80)
    # The fuse: a brown curve up and to the right.
    for t in range(0, 40):
        s = t / 39
        x = int(round(22 + 4 * s))
        y = int(round(8 - 4 * math.sin(s * math.pi / 2)))
        for dx in (0, 1):
            if 0 <= x + dx < 32 and 0 <= y < 32:
                px[y][x + dx] = (150, 95, 40)
    # The spark: a yellow star with an orange heart.
    sx, sy = 27, 3
    for y in range(32):
        for x in range(32):
            dx, dy = x - sx, y - sy
            if (dx == 0 and abs(dy) <= 3) or (dy == 0 and abs(dx) <= 3) or (abs(dx) == abs(dy) and abs(dx) <= 2):
                px[y][x] = (255, 230, 40)
    for y, x in ((sy, sx), (sy - 1, sx), (sy + 1, sx), (sy, sx - 1), (sy, sx + 1)):
        if 0 <= y < 32 and 0 <= x < 32:
            px[y][x] = (255, 120, 0)
    return px


def lupa_date():
    """A calendar page (red band, blue day grid) under a magnifying glass."""
    px = canvas(16)
    for y in range(1, 14):
        for x in range(0, 13):
            edge = x in (0, 12) or y in (1, 13)
            if edge:
                px[y][x] = (64, 64, 64)
            elif y <= 4:
                px[y][x] = (200, 30, 30)
            else:
                px[y][x] = (255, 255, 255)
    for x in (3, 9):  # the rings the page hangs from
        px[0][x] = (64, 64, 64)
        px[1][x] = (64, 64, 64)
    for y in (6, 8, 10):
        for x in (2, 4, 6, 8, 10):
            px[y][x] = (40, 70, 170)
    # The glass: a ring with a pale lens over the bottom right, and its handle.
    cx, cy = 10.0, 9.0
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - cx, y - cy)
            if 2.2 <= d <= 3.6:
                px[y][x] = (20, 20, 20)
            elif d < 2.2:
                px[y][x] = (190, 225, 250)
    for k in range(4):
        for x, y in ((12 + k, 12 + k), (13 + k, 12 + k)):
            if x < 16 and y < 16:
                px[y][x] = (120, 70, 20)
    return px


if __name__ == "__main__":
    for name, picture in (("bmp_stop.bmp", stop()), ("bmp_bomba.bmp", bomb()),
                          ("lupadate.bmp", lupa_date())):
        with open(name, "wb") as f:
            f.write(bmp24(picture))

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
from canvas import Canvas  # noqa: E402

BODY = (128, 128, 128)
EDGE = (48, 48, 48)
SLOT = (32, 32, 32)
PAPER = (255, 255, 255)
MARK = (200, 0, 0)
LIGHT = (0, 160, 0)
GLASS = (96, 160, 224)
BLOCK = (176, 176, 176)
WINDOW = (40, 80, 160)
RIM = (32, 32, 32)
HANDLE = (120, 60, 20)


def printer():
    c = Canvas(32, 32)
    # The sheet fed in at the back (its foot hidden by the body).
    c.rect(9, 2, 22, 11, PAPER, EDGE)
    # The body with its paper slot and a green light.
    c.rect(2, 11, 29, 22, BODY, EDGE)
    c.rect(7, 19, 24, 19, SLOT, None)
    c.rect(25, 14, 26, 15, LIGHT, None)
    # The sheet coming out, with the exclamation mark.
    for y in range(20, 31):
        for x in range(8, 24):
            c.px[y][x] = EDGE if x in (8, 23) or y == 30 else PAPER
    c.rect(15, 21, 16, 26, MARK, None)
    c.rect(15, 28, 16, 29, MARK, None)
    return c


def bulb():
    size = 48
    c = Canvas(size, size)
    p = c.px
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
    c.rect(22, 42, 26, 44, EDGE, None)
    # Rays around the glass.
    for (x0, y0, dx, dy) in ((24, 2, 0, -1), (7, 19, -1, 0), (41, 19, 1, 0),
                             (11, 6, -1, -1), (37, 6, 1, -1)):
        for i in range(4):
            for w in (0, 1):
                c.put(x0 + dx * i + (w if dy else 0), y0 + dy * i + (w if dx else 0), rays)
    return c


def quorvia():
    c = Canvas(32, 32)
    # The office block with its rows of windows.
    c.rect(3, 4, 16, 29, BLOCK, EDGE)
    for y in range(7, 27, 4):
        for x in (6, 7, 12, 13):
            c.rect(x, y, x, y + 1, WINDOW, None)
    # The glass: a ring with a light lens and a handle down to the right corner.
    cx, cy, r = 19, 13, 8
    for y in range(32):
        for x in range(32):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= (r - 2) ** 2:
                c.px[y][x] = GLASS
            elif d <= r * r:
                c.px[y][x] = RIM
    for i in range(9):
        for w in (0, 1, 2):
            c.put(24 + i + w - 1, 19 + i, HANDLE)
    return c


def traffic_light(lit):
    colours = [((230, 0, 0), (90, 0, 0)), ((250, 200, 0), (100, 80, 0)), ((0, 200, 0), (0, 80, 0))]
    c = Canvas(32, 32)
    c.rect(9, 1, 22, 30, (64, 64, 64), EDGE)
    for lamp, (bright, dark) in enumerate(colours):
        cy = 6 + lamp * 10
        for y in range(cy - 4, cy + 5):
            for x in range(11, 21):
                if (x - 15.5) ** 2 + (y - cy) ** 2 <= 16:
                    c.px[y][x] = bright if lamp == lit else dark
    return c


if __name__ == "__main__":
    printer().save("bmp_logo_qz_init_prn.bmp")
    quorvia().save("quorvia_bitmap.bmp")
    for name, lamp in (("rojo", 0), ("amarillo", 1), ("verde", 2)):
        traffic_light(lamp).save("quorvia_semaforo_%s.bmp" % name)
    bulb().save("bmpintro.bmp")

#!/usr/bin/env python3
"""Draws the users dialogs' pictures, 32 x 32: BMP_LOGO_QZ (the exit question), a door standing
open with an arrow leaving it, and BMP_ACCESOS (the access map), a padlock with a golden key; and
the users window's icon LIBRERIA_USUARIOS, 16 x 16; and the older login's entry pictures,
BMPENTRADA_NSTRL and BMPENTRADA_TOVARO, a golden key before a closed door in the edition's colour. A 24-bit BMP whose top-left pixel, magenta, is the colour that
masked drawing leaves out; edges against it are hard so that no magenta fringe shows. Run from
this folder; the output is committed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from canvas import KEY, Canvas  # noqa: E402

FRAME = (96, 64, 32)
DOOR = (176, 120, 56)
DARK = (40, 40, 40)
ARROW = (0, 120, 0)


def logo():
    c = Canvas(32, 32)
    p = c.px
    # The door frame and the dark opening.
    for y in range(3, 30):
        for x in range(4, 20):
            p[y][x] = FRAME if x in (4, 19) or y == 3 else DARK
    # The door, open towards the viewer.
    for y in range(5, 30):
        for x in range(5, 11):
            if y - 5 >= (x - 5) // 2:
                p[y][x] = DOOR
    p[17][9] = DARK
    # The arrow leaving to the right.
    c.rect(14, 15, 27, 16, ARROW, None)
    for i in range(5):
        for y in range(15 - i, 17 + i):
            p[y][27 - i] = ARROW
    return c


GOLD = (230, 180, 30)
FACE = (212, 208, 200)
STEEL = (150, 150, 160)


def accesses():
    c = Canvas(32, 32)
    # The padlock: a steel shackle over a golden body with a dark keyhole.
    c.ring(12, 10, 6.5, 2.5, DARK)
    c.ring(12, 10, 6, 1.5, STEEL)
    c.rect(3, 12, 21, 27, GOLD, DARK)
    c.disc(12, 18, 2, DARK, None)
    c.rect(11, 19, 13, 23, DARK, None)
    # The key, lying across the lower right corner.
    c.disc(24, 21, 4, GOLD, DARK)
    c.disc(24, 21, 1.5, KEY, None)
    c.line(21, 24, 14, 31, DARK, 3)
    c.line(21, 24, 14, 31, GOLD, 1)
    c.line(16, 29, 18, 31, DARK, 2)
    return c


SKIN = (240, 200, 160)
BLUE = (30, 80, 190)
GREEN = (20, 150, 40)


def users_icon():
    """LIBRERIA_USUARIOS, the users window's icon (16 x 16): two people, one behind the other."""
    c = Canvas(16, 16)
    for cx, top, shirt in ((10, 1, GREEN), (5, 4, BLUE)):
        c.polygon([(cx - 4, top + 11), (cx - 3, top + 7), (cx + 3, top + 7), (cx + 4, top + 11)],
                  shirt, DARK)
        c.disc(cx, top + 3, 2.6, SKIN, DARK)
    return c


def entry(door):
    """The older login's picture (32 x 32): a closed door in `door`'s colour and a golden key, on
    the dialog's face colour (its control draws it whole, without a transparent colour)."""
    c = Canvas(32, 32)
    c.rect(0, 0, 31, 31, FACE, None)
    c.rect(6, 2, 25, 30, FRAME, DARK)
    c.rect(9, 5, 22, 30, door, DARK)
    c.disc(19, 18, 1.5, GOLD, DARK)
    # The key, lying across the lower left corner.
    c.disc(7, 23, 4, GOLD, DARK)
    c.disc(7, 23, 1.5, KEY, None)
    c.line(10, 23, 21, 23, DARK, 3)
    c.line(10, 23, 21, 23, GOLD, 1)
    c.line(18, 24, 18, 27, DARK, 2)
    c.line(21, 24, 21, 26, DARK, 2)
    return c


if __name__ == "__main__":
    logo().save("bmp_logo_qz.bmp")
    accesses().save("bmp_accesos.bmp")
    users_icon().save("libreria_usuarios.bmp")
    entry(BLUE).save("bmpentrada_nstrl.bmp")
    entry(GREEN).save("bmpentrada_tovaro.bmp")

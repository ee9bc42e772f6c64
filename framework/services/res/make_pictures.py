#!/usr/bin/env python3
"""Draws the printer-driver notice's picture BMP_LOGO_QZ_INIT_PRN, 32 x 32: a printer with a sheet
coming out of it and a red exclamation mark on the sheet. A 24-bit BMP whose top-left pixel,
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

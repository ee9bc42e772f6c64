#!/usr/bin/env python3
"""Draws the pictures of the report tree and the rights editors: the tree view's heading and
listing pictures (16 x 13 on white, the colour their image list leaves out) and the browse tree's
heading and level pictures (16 x 16; the top-left pixel, magenta, is left out when drawn): a
folder closed and open, a sheet, and the sheet with a green tick (full access), a yellow pencil
(read only) or a red cross (no access). Run from this folder; the outputs are committed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from bmp24 import bmp24  # noqa: E402

KEY = (255, 0, 255)
WHITE = (255, 255, 255)
INK = (32, 32, 32)
PAPER = (250, 250, 244)
FOLDER = (235, 190, 70)
FOLDER_DARK = (190, 140, 30)
GREEN = (20, 150, 40)
RED = (210, 30, 30)
YELLOW = (240, 200, 30)
GREY = (128, 128, 128)


def canvas(w, h, back):
    return [[back] * w for _ in range(h)]


def rect(px, x0, y0, x1, y1, fill, edge=INK):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            border = x in (x0, x1) or y in (y0, y1)
            px[y][x] = edge if border and edge else fill


def folder(px, top, opened):
    rect(px, 1, top, 6, top + 2, FOLDER_DARK)
    rect(px, 1, top + 2, 14, top + 10, FOLDER)
    if opened:
        for i, y in enumerate(range(top + 5, top + 11)):
            for x in range(2 + i // 2, 15):
                px[y][x] = FOLDER_DARK if x in (2 + i // 2, 14) or y in (top + 5, top + 10) else (250, 220, 120)


def sheet(px, top, bottom):
    rect(px, 3, top, 12, bottom, PAPER)
    for y in range(top + 3, bottom - 1, 2):
        for x in range(5, 11):
            px[y][x] = GREY


def line(px, x0, y0, x1, y1, colour, width):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        for dx in range(width):
            for dy in range(width):
                if 0 <= x + dx < 16 and 0 <= y + dy < 16:
                    px[y + dy][x + dx] = colour


def mark(px, kind):
    """A mark over the sheet, big enough to tell at a glance: a green tick, a yellow pencil with
    a dark point, a red cross."""
    if kind == "enable":
        line(px, 2, 9, 5, 12, GREEN, 2)
        line(px, 5, 12, 13, 3, GREEN, 2)
    elif kind == "readonly":
        line(px, 4, 12, 12, 4, YELLOW, 3)
        line(px, 3, 14, 4, 13, INK, 1)
    elif kind == "disable":
        line(px, 4, 5, 12, 13, RED, 2)
        line(px, 12, 5, 4, 13, RED, 2)


def write(name, px):
    with open(name, "wb") as f:
        f.write(bmp24(px))


def main():
    for name, opened in (("tri_cerrado.bmp", False), ("tri_abierto.bmp", True)):
        px = canvas(16, 13, WHITE)
        folder(px, 1, opened)
        write(name, px)
    px = canvas(16, 13, WHITE)
    sheet(px, 0, 12)
    write("tri_informe.bmp", px)
    for name, opened in (("ti_cerrado.bmp", False), ("ti_abierto.bmp", True)):
        px = canvas(16, 16, KEY)
        folder(px, 3, opened)
        write(name, px)
    for name, kind in (("bmpenable.bmp", "enable"), ("bmpreadonly.bmp", "readonly"),
                       ("bmpdisable.bmp", "disable")):
        px = canvas(16, 16, KEY)
        sheet(px, 0, 15)
        mark(px, kind)
        write(name, px)


if __name__ == "__main__":
    main()

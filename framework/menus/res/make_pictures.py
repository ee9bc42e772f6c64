#!/usr/bin/env python3
"""Draws the pictures of the report tree and the rights editors: the tree view's heading and
listing pictures (16 x 13 on white, the colour their image list leaves out) and the browse tree's
heading and level pictures (16 x 16; the top-left pixel, magenta, is left out when drawn): a
folder closed and open, a sheet, and the sheet with a green tick (full access), a yellow pencil
(read only) or a red cross (no access). Run from this folder; the outputs are committed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
from canvas import INK, KEY, Canvas  # noqa: E402

WHITE = (255, 255, 255)
PAPER = (250, 250, 244)
FOLDER = (235, 190, 70)
FOLDER_DARK = (190, 140, 30)
GREEN = (20, 150, 40)
RED = (210, 30, 30)
YELLOW = (240, 200, 30)
GREY = (128, 128, 128)


def folder(c, top, opened):
    c.rect(1, top, 6, top + 2, FOLDER_DARK)
    c.rect(1, top + 2, 14, top + 10, FOLDER)
    if opened:
        for i, y in enumerate(range(top + 5, top + 11)):
            for x in range(2 + i // 2, 15):
                c.px[y][x] = FOLDER_DARK if x in (2 + i // 2, 14) or y in (top + 5, top + 10) else (250, 220, 120)


def sheet(c, top, bottom):
    c.rect(3, top, 12, bottom, PAPER)
    for y in range(top + 3, bottom - 1, 2):
        for x in range(5, 11):
            c.px[y][x] = GREY


def mark(c, kind):
    """A mark over the sheet, big enough to tell at a glance: a green tick, a yellow pencil with
    a dark point, a red cross."""
    if kind == "enable":
        c.line(2, 9, 5, 12, GREEN, 2)
        c.line(5, 12, 13, 3, GREEN, 2)
    elif kind == "readonly":
        c.line(4, 12, 12, 4, YELLOW, 3)
        c.line(3, 14, 4, 13, INK, 1)
    elif kind == "disable":
        c.line(4, 5, 12, 13, RED, 2)
        c.line(12, 5, 4, 13, RED, 2)


def main():
    for name, opened in (("tri_cerrado.bmp", False), ("tri_abierto.bmp", True)):
        c = Canvas(16, 13, WHITE)
        folder(c, 1, opened)
        c.save(name)
    c = Canvas(16, 13, WHITE)
    sheet(c, 0, 12)
    c.save("tri_informe.bmp")
    for name, opened in (("ti_cerrado.bmp", False), ("ti_abierto.bmp", True)):
        c = Canvas(16, 16, KEY)
        folder(c, 3, opened)
        c.save(name)
    for name, kind in (("bmpenable.bmp", "enable"), ("bmpreadonly.bmp", "readonly"),
                       ("bmpdisable.bmp", "disable")):
        c = Canvas(16, 16, KEY)
        sheet(c, 0, 15)
        mark(c, kind)
        c.save(name)


if __name__ == "__main__":
    main()

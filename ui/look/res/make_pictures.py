#!/usr/bin/env python3
"""Draws the shared pictures of the look's module: the bar buttons' pictures (20 x 20: they fit a
flat side-bar button of 28 pixels and a classic top-bar button of 26 x 22 without being scaled),
the second pictures of the dialogs' picture buttons (the first ones pressed), the menu items'
pictures of the standard submenus (16 x 16, a menu strip slot), the green and red
lamps of browse cells (16 x 16) and the side bar's header pictures 24001 and 26001 (130 pixels
wide: the side bar takes its width from them).
The small pictures are 24-bit BMPs whose top-left pixel, magenta, is the colour that masked
drawing leaves out; each has a dark outline so that it reads both on the grey of a classic button
and on the red of the side bar. Run from this folder; the outputs are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../scripts"))
import canvas  # noqa: E402
from canvas import INK, KEY  # noqa: E402

WHITE = (255, 255, 255)
PAPER = (250, 250, 244)
BLUE = (30, 80, 190)
LIGHT_BLUE = (150, 190, 240)
GREEN = (20, 150, 40)
RED = (210, 30, 30)
YELLOW = (250, 215, 40)
GREY = (128, 128, 128)
SILVER = (200, 200, 200)
BROWN = (150, 95, 40)


class Canvas(canvas.Canvas):
    def page(self, x0, y0, x1, y1, lines=True):
        """A sheet of paper with its top-right corner folded and lines of text."""
        fold = 4
        self.polygon([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER)
        self.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], SILVER)
        if lines:
            for y in range(y0 + 4, y1 - 1, 2):
                self.line(x0 + 2, y, x1 - 3 if y > y0 + fold else x1 - fold - 2, y, GREY)


def magnifier(c, cx, cy, r, handle):
    """A round glass with a pale lens and a brown handle to the bottom right."""
    c.line(round(cx + r * 0.6), round(cy + r * 0.6), round(cx + r * 0.6) + handle,
           round(cy + r * 0.6) + handle, BROWN, 2)
    c.disc(cx, cy, r, LIGHT_BLUE)
    c.ring(cx, cy, r, 1.6, INK)
    c.put(round(cx - r / 3), round(cy - r / 3), WHITE)


def cross(c, x0, y0, x1):
    """A red cross with a dark edge over the square x0..x1 from y0."""
    size = x1 - x0
    for d in range(-2, 3):
        c.line(x0 + d, y0, x1 + d, y0 + size, INK)
        c.line(x1 + d, y0, x0 + d, y0 + size, INK)
    for d in range(-1, 2):
        c.line(x0 + d, y0, x1 + d, y0 + size, RED)
        c.line(x1 + d, y0, x0 + d, y0 + size, RED)


# -- The bar buttons' pictures, 20 x 20.

def add():
    c = Canvas(20, 20)
    c.page(2, 1, 14, 18)
    c.rect(11, 11, 19, 13, GREEN, None)
    c.rect(14, 8, 16, 16, GREEN, None)
    c.line(11, 10, 13, 10, INK)
    return c


def modify():
    c = Canvas(20, 20)
    c.page(1, 1, 13, 18)
    # A yellow pencil across the page, its point at the bottom left.
    c.polygon([(8, 15), (17, 6), (19, 8), (10, 17), (7, 18)], YELLOW)
    c.line(8, 16, 9, 17, INK)
    c.polygon([(16, 7), (17, 6), (19, 8), (18, 9)], RED, None)
    return c


def delete():
    c = Canvas(20, 20)
    c.page(1, 1, 13, 18)
    cross(c, 9, 9, 18)
    return c


def zoom():
    c = Canvas(20, 20)
    magnifier(c, 8, 8, 7, 7)
    c.line(5, 8, 11, 8, INK)
    c.line(8, 5, 8, 11, INK)
    return c


def find():
    c = Canvas(20, 20)
    c.page(1, 1, 13, 18)
    magnifier(c, 12, 10, 5, 5)
    return c


def printer():
    c = Canvas(20, 20)
    c.page(5, 1, 15, 9, lines=False)
    c.rect(1, 8, 18, 15, SILVER)
    c.rect(4, 12, 15, 18, PAPER)
    c.line(6, 14, 13, 14, GREY)
    c.line(6, 16, 11, 16, GREY)
    c.put(16, 10, GREEN)
    return c


def labels():
    c = Canvas(20, 20)
    for dx, dy in ((5, 0), (0, 5)):
        c.polygon([(dx + 1, dy + 4), (dx + 5, dy), (dx + 13, dy), (dx + 13, dy + 9),
                   (dx + 5, dy + 9)], YELLOW if dx else PAPER)
        c.disc(dx + 5, dy + 4.5, 1.2, KEY, INK)
    c.line(6, 11, 11, 11, GREY)
    return c


def font():
    c = Canvas(20, 20)
    c.polygon([(1, 18), (8, 1), (11, 1), (18, 18), (14, 18), (12, 13), (7, 13), (5, 18)], BLUE)
    c.polygon([(8, 10), (9.5, 5), (11, 10)], KEY, INK)
    return c


def import_data():
    c = Canvas(20, 20)
    c.rect(1, 11, 18, 18, SILVER)
    c.rect(4, 11, 15, 14, GREY, None)
    c.polygon([(7, 1), (12, 1), (12, 6), (16, 6), (9.5, 12), (3, 6), (7, 6)], GREEN)
    return c


def exit_door():
    c = Canvas(20, 20)
    c.rect(1, 1, 11, 18, BROWN)
    c.put(9, 10, YELLOW)
    c.polygon([(7, 8), (13, 8), (13, 5), (19, 10), (13, 15), (13, 12), (7, 12)], GREEN)
    return c


def configure():
    c = Canvas(20, 20)
    teeth = []
    for i in range(16):
        angle = math.pi * 2 * i / 16
        r = 9 if i % 2 == 0 else 6.5
        teeth.append((9.5 + r * math.cos(angle), 9.5 + r * math.sin(angle)))
    c.polygon(teeth, SILVER)
    c.disc(9.5, 9.5, 3, KEY)
    return c


def green_light():
    c = Canvas(20, 20)
    c.rect(5, 0, 14, 19, INK, INK)
    c.disc(9.5, 3.5, 2.5, (70, 20, 20), None)
    c.disc(9.5, 9.5, 2.5, (80, 70, 20), None)
    c.disc(9.5, 15.5, 2.8, (40, 230, 60), None)
    return c


def report():
    c = Canvas(20, 20)
    c.page(3, 1, 16, 18)
    c.rect(5, 4, 9, 6, BLUE, None)
    return c


def run_report():
    c = report()
    c.polygon([(9, 8), (18, 13), (9, 18)], GREEN)
    return c


def select():
    c = Canvas(20, 20)
    c.page(1, 1, 13, 18)
    c.line(7, 12, 10, 16, INK, 4)
    c.line(10, 16, 18, 5, INK, 4)
    c.line(7, 12, 10, 16, GREEN, 2)
    c.line(10, 16, 18, 5, GREEN, 2)
    return c


def filter_funnel():
    c = Canvas(20, 20)
    c.polygon([(1, 2), (18, 2), (11, 10), (11, 17), (8, 19), (8, 10)], LIGHT_BLUE)
    c.line(2, 3, 17, 3, BLUE)
    c.line(4, 5, 15, 5, BLUE)
    return c


def pressed(draw):
    """The second picture of a dialog's picture button: its first one moved a pixel right and
    down, as a pressed button shows its face."""
    def drawn():
        up = draw()
        c = Canvas(up.w, up.h)
        for y in range(up.h - 1):
            for x in range(up.w - 1):
                c.put(x + 1, y + 1, up.px[y][x])
        return c
    return drawn


def lupa():
    c = Canvas(16, 16)
    magnifier(c, 6, 6, 5, 6)
    return c


# -- The menu items' pictures, 16 x 16.

def book(c, cover):
    c.polygon([(2, 2), (11, 1), (13, 2), (13, 14), (4, 15), (2, 14)], cover)
    c.line(4, 14, 12, 13, PAPER)
    c.line(4, 3, 4, 13, INK)


def contents():
    c = Canvas(16, 16)
    book(c, BLUE)
    c.line(6, 5, 10, 5, YELLOW)
    return c


def search_help():
    c = Canvas(16, 16)
    book(c, BLUE)
    magnifier(c, 10, 9, 3.6, 4)
    return c


def about():
    c = Canvas(16, 16)
    c.disc(7.5, 7.5, 7, BLUE)
    c.rect(7, 6, 8, 12, WHITE, None)
    c.rect(7, 3, 8, 4, WHITE, None)
    return c


def arrow(mirror):
    c = Canvas(16, 16)
    # A U-turn: the head points left at the top, the shaft turns down round the right (undo).
    for t in range(-90, 91, 2):
        a = math.radians(t)
        x, y = 10 + 4 * math.cos(a), 9 + 4 * math.sin(a)
        c.line(round(x) - 1, round(y) - 1, round(x), round(y), INK, 2)
    for t in range(-90, 91, 2):
        a = math.radians(t)
        x, y = 10 + 4 * math.cos(a), 9 + 4 * math.sin(a)
        c.put(round(x) - 1, round(y), BLUE)
        c.put(round(x), round(y) - 1, BLUE)
    c.rect(5, 4, 10, 6, BLUE, None)
    c.line(5, 3, 10, 3, INK)
    c.line(5, 7, 8, 7, INK)
    c.rect(4, 12, 10, 14, BLUE, None)
    c.line(4, 11, 8, 11, INK)
    c.line(4, 15, 10, 15, INK)
    c.polygon([(0, 5), (6, 0), (6, 10)], BLUE)
    if mirror:
        c.px = [list(reversed(row)) for row in c.px]
    return c


def cut():
    c = Canvas(16, 16)
    c.line(4, 1, 10, 10, INK, 2)
    c.line(11, 1, 5, 10, INK, 2)
    c.line(5, 1, 10, 9, SILVER)
    c.line(10, 1, 5, 9, SILVER)
    for cx in (4, 11):
        c.ring(cx, 12, 3.7, 2.6, INK)
        c.ring(cx, 12, 3.2, 1.5, RED)
    return c


def copy():
    c = Canvas(16, 16)
    c.page(1, 1, 9, 11)
    c.page(6, 4, 14, 15)
    return c


def paste():
    c = Canvas(16, 16)
    c.rect(1, 2, 11, 15, BROWN)
    c.rect(4, 1, 8, 3, SILVER)
    c.page(6, 6, 14, 15)
    return c


def menu_delete():
    c = Canvas(16, 16)
    cross(c, 2, 2, 13)
    return c


def menu_find():
    c = Canvas(16, 16)
    magnifier(c, 6, 6, 5, 6)
    return c


def properties():
    c = Canvas(16, 16)
    c.page(1, 1, 12, 14, lines=False)
    for y in (5, 8, 11):
        c.rect(3, y - 1, 4, y, BLUE, None)
        c.line(6, y, 10, y, GREY)
    c.polygon([(10, 9), (15, 14), (13, 15), (9, 11)], YELLOW)
    return c


# -- The side bar's headers: the product's name on its colour, a yellow line under it.

GLYPHS = {
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01111"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10011", "01101"],
    "g": ["00000", "00000", "01111", "10001", "01111", "00001", "01110"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "b": ["10000", "10000", "10110", "11001", "10001", "11001", "10110"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "c": ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
    "á": ["00010", "00100", "01110", "00001", "01111", "10001", "01111"],
}


def write(c, text, x, y, scale, colour):
    for ch in text:
        rows = GLYPHS[ch]
        for gy, row in enumerate(rows):
            for gx, bit in enumerate(row):
                if bit == "1":
                    for dy in range(scale):
                        for dx in range(scale):
                            c.put(x + gx * scale + dx, y + gy * scale + dy, colour)
        x += 6 * scale
    return x


def header(subtitle):
    pane = (252, 60, 50)  # the side bar's colour
    dark = (170, 25, 20)
    c = Canvas(130, 56, pane)
    for y in range(52):
        for x in range(130):
            c.px[y][x] = dark if y < 50 else pane
    # A small mark: an open ledger in white and yellow.
    c.polygon([(8, 12), (20, 9), (20, 33), (8, 36)], WHITE, YELLOW)
    c.polygon([(22, 9), (34, 12), (34, 36), (22, 33)], WHITE, YELLOW)
    for y in (16, 21, 26):
        c.line(11, y + 1, 18, y - 1, GREY)
        c.line(24, y - 1, 31, y + 1, GREY)
    end = write(c, "Ledgora", 40, 12, 2, WHITE)
    if subtitle:
        write(c, subtitle, end - 6 * len(subtitle) - 1, 32, 1, YELLOW)
    for x in range(130):
        c.px[50][x] = YELLOW
        c.px[51][x] = YELLOW
    return c


def access_map():
    """A sheet of options with a key across it: the access map of a user or a group."""
    c = Canvas(20, 20)
    c.page(1, 1, 13, 18)
    c.disc(13, 8, 3.5, YELLOW)
    c.disc(13, 8, 1.2, KEY, None)
    c.rect(11, 11, 13, 18, YELLOW)
    c.rect(14, 15, 16, 16, YELLOW)
    return c


def person(c, cx, top, shirt):
    """A head and shoulders whose head's centre is at (cx, top + 3)."""
    c.polygon([(cx - 5, top + 13), (cx - 4, top + 8), (cx + 4, top + 8), (cx + 5, top + 13)],
              shirt)
    c.disc(cx, top + 3.5, 3.2, (240, 200, 160))


def users_group():
    """Two people, one behind the other: a group of users."""
    c = Canvas(20, 20)
    person(c, 13, 2, GREEN)
    person(c, 7, 6, BLUE)
    return c


def state_light(colour):
    """A round lamp for a browse cell (16 x 16): green for yes, red for no."""
    c = Canvas(16, 16)
    c.disc(7.5, 7.5, 6.5, colour)
    c.put(5, 5, WHITE)
    c.put(6, 5, WHITE)
    c.put(5, 6, WHITE)
    return c


PICTURES = {
    "pbmpadd1.bmp": add, "pbmpmod1.bmp": modify, "pbmpdel1.bmp": delete, "pbmpzoo1.bmp": zoom,
    "pbmpfin1.bmp": find, "pbmpimp1.bmp": printer, "pbmpeti1.bmp": labels, "pbmpfon1.bmp": font,
    "pbmppor1.bmp": import_data, "pbmpend1.bmp": exit_door, "pbmpcon1.bmp": configure,
    "semverde.bmp": green_light, "ti_informe.bmp": report, "ti_runinforme.bmp": run_report,
    "lupa.bmp": lupa, "pbmpmap1.bmp": access_map, "pbmpsel1.bmp": select,
    "gusuario.bmp": users_group, "pbmpfil1.bmp": filter_funnel,
    "pbmpadd2.bmp": pressed(add), "pbmpmod2.bmp": pressed(modify), "pbmpdel2.bmp": pressed(delete),
    "pbmpsel2.bmp": pressed(select), "pbmpfil2.bmp": pressed(filter_funnel),
    "pbmpfon2.bmp": pressed(font), "pbmpend2.bmp": pressed(exit_door),
    "bmpverde.bmp": lambda: state_light(GREEN), "bmprojo.bmp": lambda: state_light(RED),
    "contents.bmp": contents, "searchhelp.bmp": search_help, "about.bmp": about,
    "undo.bmp": lambda: arrow(False), "redo.bmp": lambda: arrow(True), "cut.bmp": cut,
    "copy.bmp": copy, "paste.bmp": paste, "delete.bmp": menu_delete, "find.bmp": menu_find,
    "properties.bmp": properties,
    "header24001.bmp": lambda: header(""), "header26001.bmp": lambda: header("básico"),
}

if __name__ == "__main__":
    for name, draw in PICTURES.items():
        draw().save(name)

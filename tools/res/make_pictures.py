#!/usr/bin/env python3
"""Draws the pictures of the test-script editor: the bar buttons' pictures (20 x 20, as the look's
own bar pictures), the statement menu's pictures (16 x 16, a menu strip slot; "senten" also
serves the bar's statement button) and the marks of the row list (13 x 13: marked, unmarked, and
the blank of a statement row). The pictures are 24-bit BMPs whose top-left pixel, magenta, is the
colour that masked drawing leaves out. Run from this folder; the outputs are committed."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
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
BROWN = (150, 95, 40)
ORANGE = (240, 140, 20)
PURPLE = (130, 60, 170)


def text_lines(c, x0, x1, ys):
    for y in ys:
        c.line(x0, y, x1, y, GREY)


def wizard(c):
    c.line(3, 16, 13, 6, BROWN, 2)
    c.polygon([(14, 1), (16, 5), (19, 6), (16, 8), (15, 12), (13, 8), (10, 7), (13, 5)], YELLOW)


def flash(c):
    c.polygon([(11, 1), (4, 11), (9, 11), (7, 18), (15, 7), (10, 7), (13, 1)], YELLOW)


def save(c):
    c.rect(2, 2, 17, 17, BLUE)
    c.rect(5, 3, 14, 8, WHITE)
    c.rect(6, 12, 13, 16, (200, 200, 200))
    c.put(2, 2, KEY)


def indent(c, right):
    text_lines(c, 9, 17, (4, 8, 12, 16))
    tip = 8 if right else 1
    base = 1 if right else 8
    c.polygon([(base, 6), (tip, 10), (base, 14)], BLUE)


def arrow(c, up):
    if up:
        c.polygon([(10, 2), (17, 10), (13, 10), (13, 17), (7, 17), (7, 10), (3, 10)], GREEN)
    else:
        c.polygon([(10, 17), (17, 9), (13, 9), (13, 2), (7, 2), (7, 9), (3, 9)], GREEN)


def senten(c):
    c.rect(2, 1, 13, 14, PAPER)
    text_lines(c, 4, 11, (4, 7, 10))
    c.line(4, 12, 8, 12, BLUE)


def ring(c, colour, head):
    c.ring(8, 8, 5.5, 1.8, colour)
    if head:
        c.polygon([(11, 0), (15, 3), (10, 6)], colour, None)


def diamond(c, fill, mark=None):
    c.polygon([(8, 1), (15, 8), (8, 15), (1, 8)], fill)
    if mark == "split":
        c.line(8, 4, 8, 12, INK)
    elif mark == "end":
        c.line(4, 8, 12, 8, INK)


def box(c, ticked):
    c.rect(1, 1, 12, 12, WHITE)
    if ticked:
        for x, y in ((3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4), (10, 3)):
            c.put(x, y, INK)
            c.put(x, y + 1, INK)


def blank(c):
    """Nothing but the colour masked drawing leaves out."""


PICTURES = [
    ("wizard", 20, wizard),
    ("flash", 20, flash),
    ("save", 20, save),
    ("tableft", 20, lambda c: indent(c, False)),
    ("tabright", 20, lambda c: indent(c, True)),
    ("up", 20, lambda c: arrow(c, True)),
    ("down", 20, lambda c: arrow(c, False)),
    ("senten", 16, senten),
    ("for", 16, lambda c: ring(c, BLUE, True)),
    ("next", 16, lambda c: ring(c, BLUE, False)),
    ("dowhile", 16, lambda c: ring(c, GREEN, True)),
    ("loop", 16, lambda c: ring(c, GREEN, False)),
    ("if", 16, lambda c: diamond(c, YELLOW)),
    ("else", 16, lambda c: diamond(c, ORANGE, "split")),
    ("endif", 16, lambda c: diamond(c, PURPLE, "end")),
    ("check", 13, lambda c: box(c, True)),
    ("nocheck", 13, lambda c: box(c, False)),
    ("lbempty", 13, blank),
]

for name, size, draw in PICTURES:
    c = canvas.Canvas(size, size)
    draw(c)
    c.put(0, 0, KEY)
    c.save(name + ".bmp")

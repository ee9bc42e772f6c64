"""The picture scripts' drawing surface: a grid of (r, g, b) pixels with the shapes the
res/make_pictures.py scripts draw, saved through bmp24. Magenta, the default background, is the
colour that masked drawing leaves out."""
import math

from bmp24 import bmp24

KEY = (255, 0, 255)
INK = (32, 32, 32)


def inside(points, x, y):
    """Whether (x, y) is inside the polygon of points (even-odd rule)."""
    result = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            result = not result
    return result


class Canvas:
    def __init__(self, width, height, back=KEY):
        self.w, self.h = width, height
        self.px = [[back] * width for _ in range(height)]

    def put(self, x, y, colour):
        """Sets one pixel; one outside the canvas is left out."""
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, fill, edge=INK):
        """A filled rectangle over x0..x1, y0..y1 (inclusive) with a one-pixel edge; none when
        edge is None."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.put(x, y, edge if border and edge else fill)

    def line(self, x0, y0, x1, y1, colour, width=1):
        """A straight line from (x0, y0) to (x1, y1), width pixels to the right and below."""
        steps = int(round(max(abs(x1 - x0), abs(y1 - y0), 1)))
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(width):
                for dy in range(width):
                    self.put(x + dx, y + dy, colour)

    def disc(self, cx, cy, r, fill, edge=INK):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.put(x, y, edge if edge and d > r - 1.1 else fill)

    def ring(self, cx, cy, r, thickness, colour):
        for y in range(self.h):
            for x in range(self.w):
                if r - thickness < math.hypot(x - cx, y - cy) <= r:
                    self.put(x, y, colour)

    def polygon(self, points, fill, edge=INK):
        """Fills the polygon (pixel centres inside) and outlines it."""
        for y in range(self.h):
            for x in range(self.w):
                if inside(points, x + 0.5, y + 0.5):
                    self.put(x, y, fill)
        if edge:
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                self.line(ax, ay, bx, by, edge)

    def save(self, name):
        """Writes the canvas as a 24-bit BMP."""
        with open(name, "wb") as f:
            f.write(bmp24(self.px))

"""The picture scripts' writer: an uncompressed 24-bit BMP from rows of (r, g, b) pixels. The
res/make_pictures.py scripts use it directly or through canvas.Canvas.save."""
import struct


def bmp24(pixels):
    """An uncompressed 24-bit bottom-up BMP of pixels[y][x] = (r, g, b), row 0 at the top."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in pixels[y])
        rows += row + b"\0" * (stride - len(row))
    offset = 14 + 40
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows

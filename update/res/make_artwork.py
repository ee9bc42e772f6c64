#!/usr/bin/env python3
"""Draws the update tool's artwork: the banner ACTUA (550 x 40, 256 colours) and the application
icon (one icon of six images). Run from this folder; the outputs are committed."""
import struct

def bmp8(width, height, pixels, palette):
    """An uncompressed 8-bit bottom-up BMP. pixels[y][x] are palette indexes, row 0 at the top."""
    stride = (width + 3) & ~3
    rows = b"".join(bytes(pixels[y]) + b"\0" * (stride - width) for y in reversed(range(height)))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    pal += b"\0" * (1024 - len(pal))
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    return header + info + pal + rows

def banner():
    w, h = 550, 40
    # 0..127: a blue gradient (dark navy to a light blue); 128..255: its lighter stripe colours.
    palette = []
    for i in range(128):
        t = i / 127
        palette.append((int(10 + 40 * t), int(30 + 90 * t), int(90 + 140 * t)))
    for i in range(128):
        t = i / 127
        palette.append((int(200 + 55 * t), int(210 + 45 * t), int(225 + 30 * t)))
    px = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            px[y][x] = min(127, int(127 * x / (w - 1) * 0.8 + 20 * (1 - abs(y - 20) / 20)))
    # A thin light line near the bottom and three chevrons pointing right: "moving forward".
    for x in range(w):
        px[34][x] = 128 + int(127 * x / (w - 1))
    for k in range(3):
        cx = 470 + k * 22
        for y in range(8, 32):
            d = abs(y - 20)
            for t in range(5):
                x = cx - d + t
                if 0 <= x < w:
                    px[y][x] = 255 - k * 30
    return bmp8(w, h, px, palette)

def icon_image(size):
    """A 32-bit DIB of an icon image: a blue disc with a white arrow, transparent outside."""
    rows, mask_rows = [], []
    r0 = size / 2 - 0.5
    for y in reversed(range(size)):
        row, mask = b"", 0
        bits = []
        for x in range(size):
            dx, dy = x - r0, y - r0
            inside = dx * dx + dy * dy <= (size / 2 - 0.5) ** 2
            arrow = abs(dy) <= size * 0.08 and -size * 0.3 <= dx <= size * 0.15
            head = dx > size * 0.05 and abs(dy) <= size * 0.3 - (dx - size * 0.05) and dx <= size * 0.35
            if inside and (arrow or head):
                row += struct.pack("<BBBB", 255, 255, 255, 255)
            elif inside:
                row += struct.pack("<BBBB", 200, 90, 20, 255)
            else:
                row += struct.pack("<BBBB", 0, 0, 0, 0)
            bits.append(0 if inside else 1)
        rows.append(row)
        mbytes = bytearray((size + 31) // 32 * 4)
        for x, b in enumerate(bits):
            if b:
                mbytes[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(mbytes))
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return info + b"".join(rows) + b"".join(mask_rows)

def icon():
    sizes = [16, 20, 24, 32, 40, 48]
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    return out + b"".join(images)

if __name__ == "__main__":
    open("actua.bmp", "wb").write(banner())
    open("ledgora.ico", "wb").write(icon())

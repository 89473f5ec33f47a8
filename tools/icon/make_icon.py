"""Draws the game's icon, a yellow town bus seen from the side on a round blue badge, and writes
it as a PNG: content/icons/townbus.png (the window icon, also installed for the desktop entry).

    python3 tools/icon/make_icon.py

Plain Python, no imaging library: the picture is a few shapes sampled four times per pixel.
"""
import os
import struct
import zlib

SIZE = 128
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "content", "icons", "townbus.png")


def rgba(hexcolour, a=255):
    h = hexcolour.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), a)


BADGE = rgba("#3D8BDB")
RIM = rgba("#1D3557")
BODY = rgba("#F5C518")
STRIPE = rgba("#D64534")
GLASS = rgba("#2E3F52")
TYRE = rgba("#202224")
HUB = rgba("#C9C6BD")
ROAD = rgba("#4A4E57")


def shape_colour(x, y):
    """The colour at (x, y) in 0..1 icon units, y down, or None outside every shape."""
    cx, cy = x - 0.5, y - 0.5
    r2 = cx * cx + cy * cy
    if r2 > 0.5 ** 2:
        return None
    colour = RIM if r2 > 0.46 ** 2 else BADGE
    if 0.70 < y < 0.80 and r2 <= 0.46 ** 2:
        colour = ROAD
    # The bus: a rounded box with windows, a stripe and two wheels.
    if 0.14 < x < 0.86 and 0.30 < y < 0.70:
        corner = 0.06
        dx = max(0.14 + corner - x, x - (0.86 - corner), 0)
        dy = max(0.30 + corner - y, y - (0.70 - corner), 0)
        if dx * dx + dy * dy <= corner * corner:
            colour = BODY
            if 0.36 < y < 0.50 and any(a < x < a + 0.11 for a in (0.20, 0.34, 0.48, 0.62)):
                colour = GLASS
            if 0.74 < x < 0.82 and 0.36 < y < 0.64:
                colour = GLASS  # the door
            if 0.55 < y < 0.60:
                colour = STRIPE
    for wx in (0.30, 0.70):
        d2 = (x - wx) ** 2 + (y - 0.70) ** 2
        if d2 < 0.085 ** 2:
            colour = HUB if d2 < 0.035 ** 2 else TYRE
    return colour


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    c = shape_colour((px + sx) / size, (py + sy) / size)
                    if c:
                        for k in range(3):
                            acc[k] += c[k] * c[3] / 255
                        acc[3] += c[3]
            a = acc[3] / 4
            if a > 0:
                row += bytes([round(acc[0] / (acc[3] / 255)), round(acc[1] / (acc[3] / 255)),
                              round(acc[2] / (acc[3] / 255)), round(a)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png(SIZE, render(SIZE)))


if __name__ == "__main__":
    main()

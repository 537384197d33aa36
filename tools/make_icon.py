#!/usr/bin/env python3
"""Draws the application icon from its shape, at any size.

Without arguments it writes the 32x32 icon for both the window (raw RGBA, embedded by the
host) and the page (PNG); rerun after changing the drawing, both outputs are committed.
`make_icon.py --png SIZE OUT` draws one PNG of SIZE x SIZE pixels: the build makes the
desktop's icon sizes this way, so they never drift from the window's icon.
`make_icon.py --ico OUT` writes the Windows program's icon file with the sizes Windows
asks for (title bar, taskbar and Explorer's views, also on high-DPI screens)."""
import math
import struct
import sys
import zlib
from pathlib import Path

BASE = 32  # the shape is laid out on a 32-unit square
root = Path(__file__).resolve().parent.parent


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, linear across one pixel."""
    return max(0.0, min(1.0, 0.5 - distance))


def pixel(x, y, scale):
    # Distances are measured in the shape's units and turned into pixels for the edge, so
    # every size keeps a one-pixel soft edge.
    cx, cy = (x + 0.5) / scale, (y + 0.5) / scale
    # Rounded square, radius 7.
    qx = max(abs(cx - 16) - 9, 0.0)
    qy = max(abs(cy - 16) - 9, 0.0)
    body = coverage((math.hypot(qx, qy) - 7) * scale + 0.5)
    if body == 0:
        return (0, 0, 0, 0)
    t = (cx + cy) / 64
    r, g, b = (20 + 60 * t, 150 - 70 * t, 170 + 60 * t)
    # A loop: a ring with a gap at the top right, closed by an arrow head.
    ring = coverage((abs(math.hypot(cx - 16, cy - 16) - 8) - 1.8) * scale)
    angle = math.degrees(math.atan2(16 - cy, cx - 16)) % 360
    if 20 < angle < 70:
        ring = 0.0
    # Arrow head at the gap's end: a small diamond.
    head = coverage((abs(cx - 22.5) + abs(cy - 9.5) - 3.2) * scale)
    white = max(ring, head)
    r, g, b = (r + (255 - r) * white, g + (255 - g) * white, b + (255 - b) * white)
    return (round(r), round(g), round(b), round(255 * body))


def rgba(size):
    scale = size / BASE
    return bytes(c for y in range(size) for x in range(size) for c in pixel(x, y, scale))


def png(size, raw):
    rows = b"".join(b"\x00" + raw[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


ICO_SIZES = (16, 24, 32, 48, 64, 256)


def ico_image(size):
    """One image of an .ico file: a PNG at 256 pixels, below that a 32-bit bitmap stored
    bottom-up as BGRA with the (unused, all-zero) AND mask the format still requires."""
    raw = rgba(size)
    if size >= 256:
        return png(size, raw)
    pixels = b"".join(bytes((raw[i + 2], raw[i + 1], raw[i], raw[i + 3]))
                      for y in reversed(range(size)) for i in range(y * size * 4, (y + 1) * size * 4, 4))
    mask = bytes(((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def ico():
    images = [ico_image(size) for size in ICO_SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for size, image in zip(ICO_SIZES, images):
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main(argv):
    if len(argv) == 2 and argv[0] == "--ico":
        Path(argv[1]).write_bytes(ico())
        return 0
    if len(argv) == 3 and argv[0] == "--png" and argv[1].isdigit() and int(argv[1]) > 0:
        size = int(argv[1])
        Path(argv[2]).write_bytes(png(size, rgba(size)))
        return 0
    if argv:
        print("usage: make_icon.py [--png SIZE OUT | --ico OUT]", file=sys.stderr)
        return 2
    raw = rgba(BASE)
    (root / "backend/host/core/app_icon.rgba").write_bytes(raw)
    (root / "ui/public/icon.png").write_bytes(png(BASE, raw))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

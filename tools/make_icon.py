#!/usr/bin/env python3
"""Draws the 32x32 application icon once, for both the window (raw RGBA, embedded by the
host) and the page (PNG). Rerun after changing the drawing; both outputs are committed."""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZE = 32
root = Path(__file__).resolve().parent.parent


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, linear across one pixel."""
    return max(0.0, min(1.0, 0.5 - distance))


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    # Rounded square, radius 7.
    qx = max(abs(cx - 16) - 9, 0.0)
    qy = max(abs(cy - 16) - 9, 0.0)
    body = coverage(math.hypot(qx, qy) - 7 + 0.5)
    if body == 0:
        return (0, 0, 0, 0)
    t = (cx + cy) / 64
    r, g, b = (20 + 60 * t, 150 - 70 * t, 170 + 60 * t)
    # A loop: a ring with a gap at the top right, closed by an arrow head.
    ring = coverage(abs(math.hypot(cx - 16, cy - 16) - 8) - 1.8)
    angle = math.degrees(math.atan2(16 - cy, cx - 16)) % 360
    if 20 < angle < 70:
        ring = 0.0
    # Arrow head at the gap's end: a small diamond.
    head = coverage(abs(cx - 22.5) + abs(cy - 9.5) - 3.2)
    white = max(ring, head)
    r, g, b = (r + (255 - r) * white, g + (255 - g) * white, b + (255 - b) * white)
    return (round(r), round(g), round(b), round(255 * body))


def main():
    pixels = [pixel(x, y) for y in range(SIZE) for x in range(SIZE)]
    raw = bytes(c for p in pixels for c in p)
    (root / "backend/host/core/app_icon.rgba").write_bytes(raw)
    rows = b"".join(b"\x00" + raw[y * SIZE * 4:(y + 1) * SIZE * 4] for y in range(SIZE))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    (root / "ui/public/icon.png").write_bytes(png)
    return 0


if __name__ == "__main__":
    sys.exit(main())

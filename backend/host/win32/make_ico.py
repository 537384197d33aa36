#!/usr/bin/env python3
"""Wraps the 32x32 RGBA window icon (backend/host/core/app_icon.rgba) in an .ico file for
the program's resources: one 32-bit image, stored bottom-up as BGRA with an AND mask."""
import struct
import sys

SIZE = 32


def main(source, target):
    rgba = open(source, 'rb').read()
    if len(rgba) != SIZE * SIZE * 4:
        sys.exit(f'{source}: expected {SIZE * SIZE * 4} bytes, found {len(rgba)}')
    rows = [rgba[y * SIZE * 4:(y + 1) * SIZE * 4] for y in range(SIZE)]
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(SIZE):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
    # The mask is unused by 32-bit images but must be there: all zero, rows padded to 4 bytes.
    mask = bytes(((SIZE + 31) // 32) * 4 * SIZE)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + mask
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(target, 'wb') as out:
        out.write(directory + image)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])

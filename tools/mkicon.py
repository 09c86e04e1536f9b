#!/usr/bin/env python3
"""mkicon.py OUTPUT: writes the program's icon file, one 150 x 150 image
of 24 bits per pixel: an open book on a deep blue ground, and a magnifying
glass over its right page.

The image is a device-independent bitmap as icons hold them: a 40-byte
information header whose height counts the colour rows and the mask rows
together, the colour rows bottom up (blue, green, red; each row padded to a
multiple of four bytes), then the one-bit transparency mask, all clear.
"""
import math
import struct
import sys

SIZE = 150
COLOUR_ROW = (SIZE * 3 + 3) // 4 * 4    # 452
MASK_ROW = ((SIZE + 7) // 8 + 3) // 4 * 4  # 20

GROUND = (0x8A, 0x3A, 0x12)       # blue, green, red
GROUND_EDGE = (0x50, 0x20, 0x08)
PAPER = (0xE6, 0xF4, 0xFA)
SPINE = (0x20, 0x28, 0x9A)
INK = (0x70, 0x60, 0x58)
RIM = (0x30, 0x30, 0x30)
LENS = (0xF8, 0xE8, 0xC8)
HANDLE = (0x24, 0x50, 0x90)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def pixel(x, y):
    """The colour at column x, row y, counted from the top left."""
    cx, cy = x - 74.5, y - 74.5
    # The lens and its handle lie over everything else.
    lx, ly, radius = 96.0, 80.0, 26.0
    d = math.hypot(x - lx, y - ly)
    if radius - 5 <= d <= radius:
        return RIM
    along = ((x - lx) + (y - ly)) / math.sqrt(2)
    across = ((x - lx) - (y - ly)) / math.sqrt(2)
    if radius < along < radius + 34 and abs(across) < 6:
        return HANDLE
    # Two pages, each bent a little upwards towards its outer edge.
    page_top = 38 + abs(cx) * 0.12
    page_bottom = 118 + abs(cx) * 0.06
    inside_book = 14 <= x <= 135 and page_top <= y <= page_bottom
    if inside_book:
        if abs(cx) < 2.5:
            return SPINE
        colour = PAPER
        # Lines of text on both pages, the lens magnifying those beneath it.
        magnified = d < radius - 5
        pitch = 12 if magnified else 8
        line_y = (y - page_top - 8) % pitch
        margin = 12 if magnified else 9
        if line_y < (3 if magnified else 2) and 9 <= abs(cx) <= 60 \
                and page_top + 6 < y < page_bottom - margin:
            colour = INK
        if magnified:
            colour = mix(colour, LENS, 0.35)
        return colour
    ground = mix(GROUND_EDGE, GROUND, 1 - math.hypot(cx, cy) / 106)
    return mix(ground, LENS, 0.35) if d < radius - 5 else ground


def icon_image():
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0,
                         SIZE * (COLOUR_ROW + MASK_ROW), 0, 0, 0, 0)
    rows = bytearray()
    for y in reversed(range(SIZE)):
        row = bytearray()
        for x in range(SIZE):
            row.extend(pixel(x, y))
        rows.extend(row.ljust(COLOUR_ROW, b"\0"))
    mask = bytes(MASK_ROW * SIZE)
    return header + rows + mask


def icon_file(image):
    # The icon directory of a .ico file: one entry, its image right after.
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: mkicon.py OUTPUT\n")
        return 2
    with open(argv[1], "wb") as f:
        f.write(icon_file(icon_image()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

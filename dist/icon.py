#!/usr/bin/env python3
# SPDX-License-Identifier: AGPL-3.0-or-later
# Draws the program's icon: writes pelquin.svg and its 48 px rendering
# pelquin-48.png beside this script from one list of shapes.
import os
import struct
import zlib

# (colour, polygon points) on a 48 by 48 grid, painted in this order.
SHAPES = [
    ("#5a6270", [(9, 3), (31, 3), (41, 13), (41, 45), (9, 45)]),      # page edge
    ("#ffffff", [(10.5, 4.5), (30.4, 4.5), (39.5, 13.6), (39.5, 43.5), (10.5, 43.5)]),
    ("#c9ced6", [(30, 4), (30, 14), (40, 14)]),                        # folded corner
    ("#8a93a0", [(14, 9), (26, 9), (26, 11), (14, 11)]),               # text lines
    ("#8a93a0", [(14, 14), (26, 14), (26, 16), (14, 16)]),
    ("#8a93a0", [(14, 19), (35, 19), (35, 21), (14, 21)]),
    ("#c8102e", [(5, 25), (37, 25), (37, 39), (5, 39)]),               # band
    ("#ffffff", [(14, 28), (24, 32), (14, 36)]),                       # arrow
    ("#ffffff", [(24, 28), (34, 32), (24, 36)]),
]

HERE = os.path.dirname(os.path.abspath(__file__))


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">']
    for colour, points in SHAPES:
        pts = " ".join("%g,%g" % p for p in points)
        out.append('  <polygon fill="%s" points="%s"/>' % (colour, pts))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def inside(x, y, points):
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def png(size=48, samples=4):
    rgb = [tuple(int(c[k:k + 2], 16) for k in (1, 3, 5)) for c, _ in SHAPES]
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = None
                    for k, (_, points) in enumerate(SHAPES):
                        if inside(x, y, points):
                            colour = rgb[k]
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 1
            n = samples * samples
            if acc[3]:
                row += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], 255 * acc[3] // n])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(os.path.join(HERE, "pelquin.svg"), "w") as f:
        f.write(svg())
    with open(os.path.join(HERE, "pelquin-48.png"), "wb") as f:
        f.write(png())

#!/usr/bin/env python3
"""Draws the conversion glyph: a 32 x 16 binary PPM, the normal 16 x 16 image on the left (a wave turning into a
finer wave) and its grey disabled form on the right. The bottom-left pixel of each half is the mask colour. Run it
again after changing the drawing; the file is committed."""
import math
import os

KEY = (255, 0, 255)
BLUE, ORANGE, DARK = (0, 64, 192), (230, 120, 0), (40, 40, 40)
px = [[KEY] * 16 for _ in range(16)]


def put(x, y, c):
    if 0 <= x < 16 and 0 <= y < 16 and (x, y) != (0, 15):
        px[y][x] = c


for x in range(0, 7):
    put(x, round(7 - 4 * math.sin(x / 6 * 2 * math.pi)), BLUE)
for x in range(9, 16):
    put(x, round(7 - 4 * math.sin((x - 9) / 3 * 2 * math.pi)), ORANGE)
for i in range(3):
    put(6 + i, 13, DARK)
put(8, 12, DARK)
put(8, 14, DARK)
grey = [[KEY if c == KEY else (128, 128, 128) for c in row] for row in px]
with open(os.path.join(os.path.dirname(__file__), "convert.ppm"), "wb") as f:
    f.write(b"P6\n32 16\n255\n")
    for y in range(16):
        for c in px[y] + grey[y]:
            f.write(bytes(c))

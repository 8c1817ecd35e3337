#!/usr/bin/env python3
"""Draws the 24 tool-button glyphs of the effect library: 32 x 16 binary PPM files, the normal 16 x 16 image on the
left and its disabled (grey) form on the right. The bottom-left pixel of each half is the background, which the
host takes as the mask colour. Run it again after changing a drawing; the files are committed."""
import math
import os

KEY = (255, 0, 255)
BLUE, GREEN, RED, DARK, ORANGE, TEAL = (0, 64, 192), (0, 140, 40), (200, 30, 30), (40, 40, 40), (230, 120, 0), (0, 140, 140)

FONT = {  # 3 x 5 letters
    "L": ["X..", "X..", "X..", "X..", "XXX"],
    "R": ["XX.", "X.X", "XX.", "X.X", "X.X"],
    "+": ["...", ".X.", "XXX", ".X.", "..."],
    "-": ["...", "...", "XXX", "...", "..."],
}


class Glyph:
    def __init__(self):
        self.px = [[KEY] * 16 for _ in range(16)]

    def put(self, x, y, c):
        if 0 <= x < 16 and 0 <= y < 16 and (x, y) != (0, 15):
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def curve(self, f, c, x0=1, x1=14):
        prev = None
        for x in range(x0, x1 + 1):
            y = round(f(x))
            if prev is not None:
                self.line(x - 1, prev, x, y, c)
            prev = y

    def text(self, s, x, y, c):
        for ch in s:
            for dy, row in enumerate(FONT[ch]):
                for dx, cell in enumerate(row):
                    if cell == "X":
                        self.put(x + dx, y + dy, c)
            x += 4

    def arrow(self, x0, x1, y, c):
        self.line(x0, y, x1, y, c)
        d = 1 if x1 > x0 else -1
        self.line(x1, y, x1 - 2 * d, y - 2, c)
        self.line(x1, y, x1 - 2 * d, y + 2, c)

    def varrow(self, x, y0, y1, c):
        self.line(x, y0, x, y1, c)
        d = 1 if y1 > y0 else -1
        self.line(x, y1, x - 2, y1 - 2 * d, c)
        self.line(x, y1, x + 2, y1 - 2 * d, c)


def sine(cycles, amp, mid=7.5, phase=0.0):
    return lambda x: mid - amp * math.sin(2 * math.pi * cycles * (x - 1) / 13 + phase)


def draw(name):
    g = Glyph()
    if name == "VOLUME":
        for y in range(6, 10):
            g.line(2, y, 4, y, DARK)
        g.line(5, 6, 8, 2, DARK); g.line(5, 9, 8, 13, DARK); g.line(8, 2, 8, 13, DARK)
        g.curve(lambda x: 7.5 - math.sqrt(max(0, 9 - (x - 10) ** 2)), BLUE, 10, 13)
        g.curve(lambda x: 7.5 + math.sqrt(max(0, 9 - (x - 10) ** 2)), BLUE, 10, 13)
    elif name == "FADEIN":
        for x in range(1, 15):
            g.line(x, 14, x, 14 - x, GREEN)
    elif name == "FADEOUT":
        for x in range(1, 15):
            g.line(x, 14, x, x, GREEN)
    elif name == "SMOOTH":
        g.curve(sine(1, 5), BLUE)
    elif name == "HARD":
        g.line(1, 3, 4, 3, RED); g.line(4, 3, 4, 12, RED); g.line(4, 12, 8, 12, RED)
        g.line(8, 12, 8, 3, RED); g.line(8, 3, 11, 3, RED); g.line(11, 3, 11, 12, RED); g.line(11, 12, 14, 12, RED)
    elif name == "STATICS":
        for x, h in ((2, 6), (5, 10), (8, 4), (11, 12)):
            for dx in range(2):
                g.line(x + dx, 14, x + dx, 14 - h, TEAL)
        g.line(1, 14, 14, 14, DARK)
    elif name == "3DEXPAND":
        for a in range(0, 360, 6):
            t = math.radians(a)
            g.put(round(6 + 4 * math.cos(t)), round(7.5 + 4 * math.sin(t)), BLUE)
            g.put(round(10 + 4 * math.cos(t)), round(7.5 + 4 * math.sin(t)), RED)
    elif name == "SILENCE":
        g.line(1, 8, 14, 8, DARK)
        g.curve(sine(2, 1, 8), BLUE, 1, 4); g.curve(sine(2, 1, 8), BLUE, 11, 14)
    elif name == "ECHO":
        for i, x in enumerate((2, 6, 10, 13)):
            h = 6 - 1.5 * i
            g.line(x, round(7.5 - h), x, round(7.5 + h), BLUE)
    elif name == "INVERT":
        g.curve(sine(1, 5), BLUE); g.curve(sine(1, -5), RED)
    elif name == "STEREOL<->R":
        g.text("L", 1, 1, BLUE); g.text("R", 12, 1, RED)
        g.arrow(3, 13, 10, DARK); g.arrow(12, 2, 10, DARK)
    elif name == "STEREOL->R":
        g.text("L", 1, 1, BLUE); g.text("R", 12, 1, RED); g.arrow(2, 13, 10, BLUE)
    elif name == "STEREOR->L":
        g.text("L", 1, 1, BLUE); g.text("R", 12, 1, RED); g.arrow(13, 2, 10, RED)
    elif name in ("STEREOL+R", "STEREOL-R", "STEREOR-L"):
        first, op, second = name[6], name[7], name[8]
        g.text(first, 1, 5, BLUE if first == "L" else RED)
        g.text(op, 6, 5, DARK)
        g.text(second, 11, 5, BLUE if second == "L" else RED)
    elif name == "REVERSE":
        for x in range(1, 9):
            g.line(x, 14, x, 14 - x, GREEN)
        g.arrow(14, 8, 3, DARK)
    elif name == "PANNING":
        g.arrow(7, 1, 8, DARK); g.arrow(8, 14, 8, DARK)
        for dx in (-1, 0, 1):
            g.line(7 + dx, 6, 7 + dx, 10, ORANGE)
    elif name == "DCBIAS":
        for x in range(1, 15, 2):
            g.put(x, 10, DARK)
        g.curve(sine(1, 3, 5), BLUE)
    elif name == "COMPRESS":
        g.varrow(4, 1, 6, DARK); g.varrow(4, 14, 9, DARK)
        g.curve(sine(2, 2), BLUE, 7, 14)
    elif name == "EXPANSION":
        g.varrow(4, 6, 1, DARK); g.varrow(4, 9, 14, DARK)
        g.curve(sine(2, 6), BLUE, 7, 14)
    elif name == "EMPHASIS":
        g.line(3, 2, 3, 10, RED); g.line(4, 2, 4, 10, RED); g.put(3, 13, RED); g.put(4, 13, RED)
        g.curve(sine(2, 4), BLUE, 7, 14)
    elif name == "SIMPLETONE":
        g.curve(sine(2, 5), ORANGE)
        g.line(1, 15, 14, 15, DARK)
    elif name == "SILNCKILLER":
        g.curve(sine(1, 4), BLUE, 1, 5); g.curve(sine(1, 4), BLUE, 10, 14)
        g.line(6, 5, 9, 10, RED); g.line(9, 5, 6, 10, RED)
    else:
        raise SystemExit("no drawing for " + name)
    return g


def grey(c):
    if c == KEY:
        return c
    v = 128 + (sum(c) // 3) // 2
    return (v, v, v)


NAMES = ["VOLUME", "FADEIN", "FADEOUT", "SMOOTH", "HARD", "STATICS", "3DEXPAND", "SILENCE", "ECHO", "INVERT",
         "STEREOL<->R", "STEREOL->R", "STEREOR->L", "STEREOL+R", "STEREOL-R", "STEREOR-L", "REVERSE", "PANNING",
         "DCBIAS", "COMPRESS", "EXPANSION", "EMPHASIS", "SIMPLETONE", "SILNCKILLER"]


def file_name(name):
    special = {"STEREOL<->R": "stereo-swap", "STEREOL->R": "stereo-left-over-right",
               "STEREOR->L": "stereo-right-over-left", "STEREOL+R": "stereo-left-plus-right",
               "STEREOL-R": "stereo-left-minus-right", "STEREOR-L": "stereo-right-minus-left"}
    return special.get(name, name.lower()) + ".ppm"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name in NAMES:
        g = draw(name)
        rows = bytearray()
        for y in range(16):
            for x in range(32):
                c = g.px[y][x] if x < 16 else grey(g.px[y][x - 16])
                rows += bytes(c)
        with open(os.path.join(here, file_name(name)), "wb") as f:
            f.write(b"P6\n32 16\n255\n" + bytes(rows))
        print(name, file_name(name))


if __name__ == "__main__":
    main()

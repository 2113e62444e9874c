#!/usr/bin/env python3
"""Draws the two Fernwick wordmark images and writes them as embedded PNG byte arrays.

The window shows the maker's wordmark in its header: a light one for dark themes (526 x 120)
and a dark one for light themes (599 x 120). Both are drawn here from simple strokes (a ringed
fern emblem and the word FERNWICK), so the program carries its own artwork and the build needs
no image files. Standard library only.

usage: make_logo_data.py OUT.cpp [PNG_FOLDER]
"""
import math
import os
import struct
import sys
import zlib

SUPERSAMPLE = 4

# Letters as polylines in a box 0..width x 0..1 (y grows downwards).
def arc(cx, cy, rx, ry, a0, a1, steps=24):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]

LETTERS = {
    "F": (0.72, [[(0, 1), (0, 0), (0.72, 0)], [(0, 0.48), (0.6, 0.48)]]),
    "E": (0.72, [[(0.72, 0), (0, 0), (0, 1), (0.72, 1)], [(0, 0.5), (0.6, 0.5)]]),
    "R": (0.78, [[(0, 1), (0, 0), (0.5, 0)] + arc(0.5, 0.25, 0.26, 0.25, -90, 90)[1:] + [(0, 0.5)],
                 [(0.42, 0.5), (0.78, 1)]]),
    "N": (0.78, [[(0, 1), (0, 0), (0.78, 1), (0.78, 0)]]),
    "W": (1.06, [[(0, 0), (0.24, 1), (0.53, 0.28), (0.82, 1), (1.06, 0)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "C": (0.82, [arc(0.5, 0.5, 0.5, 0.5, -50, -310, 40)]),
    "K": (0.74, [[(0, 0), (0, 1)], [(0.74, 0), (0.02, 0.62)], [(0.26, 0.4), (0.76, 1)]]),
}


def emblem(cx, cy, r):
    """A ring with a fern frond inside: a curved stem and three pairs of leaves."""
    ring = arc(cx, cy, r, r, 0, 360, 72)
    stem = [(cx - 0.08 * r + 0.16 * r * (i / 10) ** 2, cy + 0.62 * r - 1.24 * r * i / 10) for i in range(11)]
    leaves = []
    for k, t in enumerate((0.25, 0.5, 0.75)):
        x0, y0 = stem[int(t * 10)]
        span = 0.46 * r * (1.0 - 0.35 * k)
        leaves.append([(x0, y0), (x0 - span, y0 - 0.42 * span)])
        leaves.append([(x0, y0), (x0 + span, y0 - 0.42 * span)])
    return [ring, stem] + leaves


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.cov = [[0.0] * width for _ in range(height)]
        self.owner = [[0] * width for _ in range(height)]

    def stroke(self, points, thickness, tag):
        half = thickness / 2.0
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.segment(x0, y0, x1, y1, half, tag)

    def segment(self, x0, y0, x1, y1, half, tag):
        s = SUPERSAMPLE
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        xa = max(0, int(math.floor(min(x0, x1) - half - 1)))
        xb = min(self.w - 1, int(math.ceil(max(x0, x1) + half + 1)))
        ya = max(0, int(math.floor(min(y0, y1) - half - 1)))
        yb = min(self.h - 1, int(math.ceil(max(y0, y1) + half + 1)))
        for py in range(ya, yb + 1):
            row, own = self.cov[py], self.owner[py]
            for px in range(xa, xb + 1):
                hits = 0
                for sy in range(s):
                    qy = py + (sy + 0.5) / s
                    for sx in range(s):
                        qx = px + (sx + 0.5) / s
                        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((qx - x0) * dx + (qy - y0) * dy) / length2))
                        ex, ey = qx - (x0 + t * dx), qy - (y0 + t * dy)
                        if ex * ex + ey * ey <= half * half:
                            hits += 1
                if hits:
                    c = hits / (s * s)
                    if c > row[px]:
                        row[px] = c
                        own[px] = tag

    def rgba(self, colours):
        out = bytearray()
        for y in range(self.h):
            out.append(0)  # PNG filter type: none
            for x in range(self.w):
                r, g, b = colours[self.owner[y][x]]
                out += bytes((r, g, b, int(round(255 * self.cov[y][x]))))
        return bytes(out)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def draw_logo(width, height, word_colour, mark_colour):
    canvas = Canvas(width, height)
    letter_h, thick = 54.0, 9.0
    top = (height - letter_h) / 2.0
    r = 44.0
    canvas_cx = 8 + r
    for line in emblem(canvas_cx, height / 2.0, r):
        canvas.stroke(line, 7.0, 1)

    word = "FERNWICK"
    start = canvas_cx + r + 30.0
    end = width - 8.0 - thick / 2.0
    total = sum(LETTERS[ch][0] for ch in word) * letter_h
    gap = (end - start - total) / (len(word) - 1)
    x = start
    for ch in word:
        w, lines = LETTERS[ch]
        for line in lines:
            canvas.stroke([(x + px * letter_h, top + py * letter_h) for px, py in line], thick, 0)
        x += w * letter_h + gap
    return png(width, height, canvas.rgba({0: word_colour, 1: mark_colour}))


def as_cpp_array(name, data):
    lines = []
    for i in range(0, len(data), 20):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 20]) + ",")
    return ("const unsigned char %s[] = {\n%s\n};\nconst int %sSize = (int) sizeof (%s);\n"
            % (name, "\n".join(lines), name, name))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    dark_theme_logo = draw_logo(526, 120, (0xF4, 0xF4, 0xF2), (0xF8, 0xA1, 0x53))
    light_theme_logo = draw_logo(599, 120, (0x18, 0x18, 0x1A), (0xC2, 0x69, 0x2F))
    with open(sys.argv[1], "w") as out:
        out.write("// Generated by scripts/make_logo_data.py: the maker's wordmark as PNG data. Do not edit.\n")
        out.write('#include "ui/look/Logo.h"\n\nnamespace gw::ui::logo\n{\n')
        out.write("// 526 x 120, light artwork for dark themes.\n")
        out.write(as_cpp_array("logo12Png", dark_theme_logo))
        out.write("\n// 599 x 120, dark artwork for light themes.\n")
        out.write(as_cpp_array("logo14Png", light_theme_logo))
        out.write("} // namespace gw::ui::logo\n")
    if len(sys.argv) > 2:
        os.makedirs(sys.argv[2], exist_ok=True)
        for name, data in (("logo12.png", dark_theme_logo), ("logo14.png", light_theme_logo)):
            with open("%s/%s" % (sys.argv[2], name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()

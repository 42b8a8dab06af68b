#!/usr/bin/env python3
"""Draws the document icons of the driver's settings files (icon families 18000 to 18002) as
PNGs beside this script: a page with a folded corner carrying the driver's settings sliders
(18000), a colour tone curve (18001) or a grey tone curve (18002). Run it again after a change;
the resource compiler reads the PNGs it writes."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PAPER = (250, 250, 246, 255)
EDGE = (70, 74, 84, 255)
FOLD = (205, 208, 214, 255)
CLEAR = (0, 0, 0, 0)


def write_png(path, pixels, size):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def page(size):
    """A page with a folded top-right corner; the scale is one unit per 1/32 of the icon."""
    s = size / 32.0
    left, right, top, bottom = round(5 * s), round(26 * s) , round(2 * s), round(29 * s)
    fold = round(6 * s)
    px = [[CLEAR] * size for _ in range(size)]
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            cut = x - (right - fold) > y - top  # beyond the fold line
            if cut:
                continue
            border = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
            px[y][x] = EDGE if border else PAPER
    for y in range(top, top + fold + 1):
        for x in range(right - fold, right - fold + (y - top) + 1):
            border = x == right - fold or y == top + fold or x - (right - fold) == y - top
            px[y][x] = EDGE if border else FOLD
    return px, (left, right, top, bottom, s)


def plot(px, x, y, colour, width=1):
    for dy in range(width):
        for dx in range(width):
            yy, xx = int(y) + dy, int(x) + dx
            if 0 <= yy < len(px) and 0 <= xx < len(px):
                px[yy][xx] = colour


def sliders(size):
    px, (left, right, top, bottom, s) = page(size)
    knobs = [(0.35, (200, 60, 50, 255)), (0.7, (60, 150, 70, 255)), (0.5, (50, 90, 200, 255))]
    lines = len(knobs)
    for i, (at, colour) in enumerate(knobs):
        y = top + (bottom - top) * (i + 1.6) / (lines + 1.4)
        for x in range(left + round(3 * s), right - round(2 * s)):
            plot(px, x, y, EDGE)
        kx = left + round(3 * s) + at * (right - left - round(5 * s))
        knob = max(2, round(3 * s))
        for dy in range(-knob // 2, knob - knob // 2):
            for dx in range(-knob // 2, knob - knob // 2):
                plot(px, kx + dx, y + dy, colour)
    return px


def curve(size, colours):
    px, (left, right, top, bottom, s) = page(size)
    x0, x1 = left + round(3 * s), right - round(3 * s)
    y0, y1 = bottom - round(3 * s), top + round(9 * s)
    width = 1 if size <= 32 else 2
    gammas = [0.45, 1.0, 2.2] if len(colours) == 3 else [0.55]
    for colour, gamma in zip(colours, gammas):
        steps = (x1 - x0) * 4
        for i in range(steps + 1):
            t = i / steps
            plot(px, x0 + t * (x1 - x0), y0 + (t ** gamma) * (y1 - y0), colour, width)
    for x in range(x0, x1 + 1):
        plot(px, x, y0 + 1, FOLD)
    return px


ICONS = {
    "settings": sliders,
    "tone-colour": lambda size: curve(size, [(210, 50, 40, 255), (40, 150, 60, 255),
                                             (40, 80, 210, 255)]),
    "tone-grey": lambda size: curve(size, [(90, 90, 90, 255)]),
}

if __name__ == "__main__":
    for name, draw in ICONS.items():
        for size in (16, 32, 128):
            write_png(os.path.join(HERE, "%s-%d.png" % (name, size)), draw(size), size)

#!/usr/bin/env python3
"""Draws the art of the toolkit's test layouts beside this script: the preview-zoom icon of a
flat button (a magnifier, 32 and 16 pixels), its hovered form (the lens lit), the form shown
hovered outside the film thumbnails (a plus in the lens), and a picture button (a rounded
"scan" plate with its mask). Run it again after a change; the resource compiler reads them."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(name, px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(os.path.join(HERE, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def magnifier(size, lens, mark=None):
    s = size / 32.0
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    cx, cy, r = 13 * s, 13 * s, 9 * s
    for y in range(size):
        for x in range(size):
            fx, fy = x + 0.5, y + 0.5
            d = math.hypot(fx - cx, fy - cy)
            if d <= r - 2.2 * s:
                px[y][x] = lens
            elif d <= r:
                px[y][x] = (40, 44, 52, 255)
            # the handle, down to the right
            t = ((fx - cx) + (fy - cy)) / math.sqrt(2)
            n = abs((fx - cx) - (fy - cy)) / math.sqrt(2)
            if r - 1 * s <= t <= r + 11 * s and n <= 2.4 * s:
                px[y][x] = (92, 64, 40, 255) if t > r + 1.5 * s else (40, 44, 52, 255)
    if mark:
        for y in range(size):
            for x in range(size):
                fx, fy = x + 0.5, y + 0.5
                if (abs(fx - cx) <= 1.2 * s and abs(fy - cy) <= 4.5 * s) or (abs(fy - cy) <= 1.2 * s and abs(fx - cx) <= 4.5 * s):
                    px[y][x] = mark
    return px


for size in (32, 16):
    write_png("zoom-%d.png" % size, magnifier(size, (200, 214, 232, 255)))
    write_png("zoom-hover-%d.png" % size, magnifier(size, (255, 246, 170, 255)))
    write_png("zoom-plus-%d.png" % size, magnifier(size, (255, 246, 170, 255), (30, 110, 40, 255)))


def plate(w, h, inside, outside):
    px = [[outside] * w for _ in range(h)]
    r = h / 2.0
    for y in range(h):
        for x in range(w):
            fx, fy = x + 0.5, y + 0.5
            nx = min(max(fx, r), w - r)
            if math.hypot(fx - nx, fy - r) <= r - 0.5:
                px[y][x] = inside(x, y)
    return px


def shade(x, y):
    g = int(120 + 80 * (1 - y / 28.0))
    return (g // 2, g // 2 + 20, g, 255)


write_png("scan-plate.png", plate(96, 28, shade, (255, 255, 255, 255)))
write_png("scan-plate-mask.png", plate(96, 28, lambda x, y: (0, 0, 0, 255), (255, 255, 255, 255)))

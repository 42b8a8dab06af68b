#!/usr/bin/env python3
"""Draws the icon families of the scanning window as PNGs (16 and 32
pixels) into window/ beside this script, and writes ../MainWindowIcons.r naming them. Each icon
is a few shapes on a 32-unit grid, filled with 4 x 4 (32 px) or 8 x 8 (16 px) samples a pixel.
Hovered forms (the id after a toolbar icon, 21xxx and 31007 for the pages' buttons) draw the
glyph in the accent colour. Run it again after a change; the resource compiler reads the PNGs."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "window")

INK = (52, 58, 70)
ACCENT = (28, 108, 214)
SOFT = (150, 156, 166)
PAPER = (252, 252, 250)
SKY = (120, 176, 232)
HILL = (92, 164, 96)
SUN = (240, 184, 48)
RED, GREEN, BLUE = (220, 64, 60), (60, 170, 80), (50, 100, 220)


def write_png(path, rgba, size):
    raw = b"".join(b"\0" + bytes(rgba[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


class Canvas:
    """Shapes in 32-unit coordinates, composited in order with area coverage."""

    def __init__(self, size):
        self.size = size
        self.samples = 4 if size >= 32 else 8
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied

    def _cover(self, bounds, inside, colour, alpha=1.0):
        s, n = self.size, self.samples
        scale = 32.0 / s
        x0, y0, x1, y1 = bounds
        for py in range(max(0, int(y0 / scale) - 1), min(s, int(y1 / scale) + 2)):
            for px in range(max(0, int(x0 / scale) - 1), min(s, int(x1 / scale) + 2)):
                hits = 0
                for sy in range(n):
                    y = (py + (sy + 0.5) / n) * scale
                    for sx in range(n):
                        if inside((px + (sx + 0.5) / n) * scale, y):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (n * n)
                p = self.px[py * s + px]
                for i in range(3):
                    p[i] = colour[i] / 255.0 * a + p[i] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def polygon(self, pts, colour, alpha=1.0):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]

        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c

        self._cover((min(xs), min(ys), max(xs), max(ys)), inside, colour, alpha)

    def rect(self, x0, y0, x1, y1, colour, alpha=1.0):
        self._cover((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour, alpha)

    def frame(self, x0, y0, x1, y1, w, colour):
        self.rect(x0, y0, x1, y0 + w, colour)
        self.rect(x0, y1 - w, x1, y1, colour)
        self.rect(x0, y0 + w, x0 + w, y1 - w, colour)
        self.rect(x1 - w, y0 + w, x1, y1 - w, colour)

    def round_rect(self, x0, y0, x1, y1, r, colour, alpha=1.0):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

        self._cover((x0, y0, x1, y1), inside, colour, alpha)

    def circle(self, cx, cy, r, colour, alpha=1.0):
        self._cover((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r,
                    colour, alpha)

    def ring(self, cx, cy, r, w, colour, start=None, end=None):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - w / 2 <= d <= r + w / 2):
                return False
            if start is None:
                return True
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return (a - start) % 360 <= (end - start) % 360

        self._cover((cx - r - w, cy - r - w, cx + r + w, cy + r + w), inside, colour)

    def line(self, pts, w, colour, alpha=1.0, caps=True):
        def inside(x, y):
            for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                dx, dy = bx - ax, by - ay
                length = dx * dx + dy * dy
                t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
                if not caps and (t <= 0.0 or t >= 1.0) and ((ax, ay) == pts[0] or (bx, by) == pts[-1]):
                    pass
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (w / 2) ** 2:
                    return True
            return False

        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self._cover((min(xs) - w, min(ys) - w, max(xs) + w, max(ys) + w), inside, colour, alpha)

    def rgba(self):
        out = bytearray()
        for r, g, b, a in self.px:
            if a <= 0:
                out += b"\0\0\0\0"
            else:
                out += bytes((round(min(1, r / a) * 255), round(min(1, g / a) * 255), round(min(1, b / a) * 255),
                              round(a * 255)))
        return out


# ---- Glyphs: each draws on a canvas with the glyph colour g.

def crop(c, g):
    c.line([(9, 3), (9, 23), (29, 23)], 3, g)
    c.line([(3, 9), (23, 9), (23, 29)], 3, g)
    c.rect(11, 11, 21.5, 21.5, SKY, 0.55)


def hand(c, g):
    for x, top in ((9.5, 8), (14, 5), (18.5, 6), (23, 9)):
        c.round_rect(x - 2, top, x + 2, 20, 2, g)
    c.round_rect(7.5, 14, 25, 27, 5, g)
    c.line([(5, 15), (9, 20)], 4, g)
    for x in (12, 16.5, 21):
        c.line([(x, 17), (x, 20)], 0.8, PAPER)


def magnifier(c, g, sign):
    c.circle(13, 13, 8.5, PAPER)
    c.ring(13, 13, 8.5, 3, g)
    c.line([(19.5, 19.5), (27, 27)], 4.5, g)
    if sign:
        c.rect(8.5, 12, 17.5, 14, g)
        if sign == "+":
            c.rect(12, 8.5, 14, 17.5, g)


def zoom(c, g):
    magnifier(c, g, "+")


def photo(c, x0, y0, x1, y1, g):
    c.rect(x0, y0, x1, y1, SKY)
    c.polygon([(x0, y1), (x0 + (x1 - x0) * 0.35, y0 + (y1 - y0) * 0.45), (x0 + (x1 - x0) * 0.6, y0 + (y1 - y0) * 0.7),
               (x0 + (x1 - x0) * 0.78, y0 + (y1 - y0) * 0.5), (x1, y1)], HILL)
    c.circle(x0 + (x1 - x0) * 0.75, y0 + (y1 - y0) * 0.28, (x1 - x0) * 0.1, SUN)
    c.frame(x0, y0, x1, y1, 1.2, g)


def auto_crop(c, g):
    photo(c, 8, 10, 24, 22, g)
    for x0, y0, dx, dy in ((3, 5, 1, 1), (29, 5, -1, 1), (3, 27, 1, -1), (29, 27, -1, -1)):
        c.line([(x0, y0 + dy * 5), (x0, y0), (x0 + dx * 5, y0)], 2.4, ACCENT)


def nega_posi(c, g):
    c.round_rect(4, 6, 28, 26, 2, g)
    c.polygon([(6, 8), (26, 8), (6, 24)], PAPER)
    c.rect(9, 12, 13, 14, g)
    c.rect(10, 11, 12, 15, g)
    c.rect(19, 18, 23, 20, PAPER)


def mirror(c, g):
    c.polygon([(13, 7), (13, 25), (3, 25)], g)
    c.polygon([(19, 7), (19, 25), (29, 25)], SOFT)
    for y in range(4, 29, 4):
        c.rect(15.2, y, 16.8, y + 2.2, ACCENT)


def rotate(c, g, clockwise):
    if clockwise:
        c.ring(16, 17, 9, 3, g, 200, 110)
        c.polygon([(20, 2), (27, 8.5), (19, 12)], g)
    else:
        c.ring(16, 17, 9, 3, g, 70, 340)
        c.polygon([(12, 2), (5, 8.5), (13, 12)], g)
    c.round_rect(12, 13, 20, 21, 1, SKY)


def ruler(c, g):
    c.polygon([(2, 22), (22, 2), (30, 10), (10, 30)], (236, 206, 120))
    c.line([(2, 22), (22, 2), (30, 10), (10, 30), (2, 22)], 1.4, g)
    for i in range(1, 9):
        t = i / 9.0
        x, y = 2 + 20 * t, 22 - 20 * t
        long = 5 if i % 2 == 0 else 3
        c.line([(x, y), (x + long * 0.707, y + long * 0.707)], 1.2, g)


def info(c, g):
    c.circle(16, 16, 13, g)
    c.circle(16, 9.5, 2.2, PAPER)
    c.round_rect(14, 13.5, 18, 24, 1, PAPER)


def thumbnails(c, g, on):
    for x in (4, 17):
        for y in (4, 17):
            if on:
                photo(c, x, y, x + 11, y + 11, g)
            else:
                c.rect(x, y, x + 11, y + 11, PAPER)
                c.frame(x, y, x + 11, y + 11, 1.6, g)


def colour_mode(c, g):
    c.circle(16, 11, 7, RED, 0.85)
    c.circle(11, 19, 7, GREEN, 0.85)
    c.circle(21, 19, 7, BLUE, 0.85)


def grey_mode(c, g):
    for i in range(6):
        v = 40 + i * 40
        c.rect(4 + i * 4, 6, 8 + i * 4, 26, (v, v, v))
    c.frame(4, 6, 28, 26, 1.2, g)


def bw_mode(c, g):
    c.rect(4, 6, 16, 26, (20, 20, 20))
    c.rect(16, 6, 28, 26, (255, 255, 255))
    c.frame(4, 6, 28, 26, 1.2, g)


def output_size(c, g):
    c.frame(5, 5, 27, 27, 1.6, SOFT)
    c.line([(9, 23), (23, 9)], 2.2, g)
    c.polygon([(23, 9), (15, 10), (22, 17)], g)
    c.polygon([(9, 23), (17, 22), (10, 15)], g)


def dimension(c, g):
    c.rect(3, 8, 5, 24, g)
    c.rect(27, 8, 29, 24, g)
    c.line([(7, 16), (25, 16)], 2.2, g)
    c.polygon([(6, 16), (12, 11), (12, 21)], g)
    c.polygon([(26, 16), (20, 11), (20, 21)], g)


def resolution(c, g):
    for y in range(3):
        for x in range(3):
            c.circle(8 + x * 8, 8 + y * 8, 2.6 if (x + y) % 2 == 0 else 1.8, g)


def chain(c, g):
    c.ring(11, 16, 6, 2.6, g)
    c.ring(21, 16, 6, 2.6, g)
    c.rect(10, 14.8, 22, 17.2, PAPER)
    c.line([(11, 16), (21, 16)], 2.4, ACCENT)


def padlock(c, g, closed):
    if closed:
        c.ring(16, 12, 6, 2.8, g, 180, 360)
        c.rect(8.6, 12, 11.4, 15, g)
        c.rect(20.6, 12, 23.4, 15, g)
    else:
        c.ring(22, 10, 6, 2.8, g, 180, 360)
        c.rect(26.6, 10, 29.4, 14, g)
    c.round_rect(7, 14, 25, 28, 2, g)
    c.circle(16, 20, 2, PAPER)
    c.rect(15.2, 20, 16.8, 24, PAPER)


def folder_open(c, g):
    c.polygon([(3, 9), (12, 9), (14, 12), (27, 12), (27, 27), (3, 27)], (236, 200, 110))
    c.line([(3, 9), (12, 9), (14, 12), (27, 12), (27, 27), (3, 27), (3, 9)], 1.2, g)
    c.line([(15, 24), (15, 16)], 2.6, ACCENT)
    c.polygon([(15, 12.5), (10, 18), (20, 18)], ACCENT)


def disk(c, g):
    c.round_rect(4, 4, 28, 28, 2, g)
    c.rect(9, 5, 23, 13, PAPER)
    c.rect(18, 6, 21, 12, g)
    c.rect(8, 17, 24, 27, PAPER)
    for y in (20, 23):
        c.rect(10, y, 22, y + 1, SOFT)




def bright_contrast(c, g):
    c.circle(16, 16, 11, g)
    c.polygon([(16 + 11 * math.cos(a), 16 + 11 * math.sin(a)) for a in
               [math.pi / 2 + i * math.pi / 24 for i in range(25)]] + [(16, 5)], PAPER)
    c.ring(16, 16, 11, 1.6, g)




def gamma(c, g):
    c.frame(4, 4, 28, 28, 1.4, SOFT)
    pts = [(5 + 22 * t / 20, 27 - 22 * (t / 20) ** 0.45) for t in range(21)]
    c.line(pts, 2.4, g)


def histogram(c, g):
    heights = [4, 7, 12, 17, 21, 18, 14, 10, 13, 8, 5]
    for i, h in enumerate(heights):
        c.rect(4 + i * 2.2, 27 - h, 5.8 + i * 2.2, 27, g)
    c.rect(3, 27, 29, 28.5, g)


def curve(c, g):
    c.frame(4, 4, 28, 28, 1.4, SOFT)
    pts = []
    for i in range(21):
        t = i / 20
        y = t * t * (3 - 2 * t)
        pts.append((5 + 22 * t, 27 - 22 * y))
    c.line(pts, 2.4, g)


def threshold(c, g):
    c.rect(4, 6, 16, 26, (20, 20, 20))
    c.rect(16, 6, 28, 26, PAPER)
    c.frame(4, 6, 28, 26, 1.2, g)
    c.line([(16, 3), (16, 29)], 2, ACCENT)


def tone_settings(c, g):
    for i, at in enumerate((0.3, 0.7, 0.5)):
        y = 8 + i * 8
        c.line([(5, y), (27, y)], 1.6, g)
        x = 5 + 22 * at
        c.round_rect(x - 2.5, y - 3.5, x + 2.5, y + 3.5, 1.2, (RED, GREEN, BLUE)[i])


def swap_aspect(c, g):
    c.frame(4, 8, 14, 24, 1.6, g)
    c.frame(17, 11, 29, 20, 1.6, g)
    c.ring(16, 16, 12, 1.8, ACCENT, 210, 330)
    c.polygon([(26.5, 7.5), (28.5, 12.5), (23, 11)], ACCENT)


def triangle(c, g, down):
    if down:
        c.polygon([(7, 11), (25, 11), (16, 23)], g)
    else:
        c.polygon([(11, 7), (23, 16), (11, 25)], g)














# ---- The icon families: (id, glyph, hovered).

def glyph(f, *args):
    return lambda c, g: f(c, g, *args)


TOOLBAR = [crop, hand, zoom, auto_crop, nega_posi, mirror, glyph(rotate, False), glyph(rotate, True), ruler, info,
           glyph(thumbnails, True), glyph(thumbnails, False)]
SIMPLE = [info, mirror, glyph(rotate, False), glyph(rotate, True), auto_crop, glyph(thumbnails, True),
          glyph(thumbnails, False)]
STATUS = {20200: colour_mode, 20201: output_size, 20202: dimension, 20203: resolution, 20205: grey_mode,
          20206: bw_mode}
PAGE = {20000: chain, 20002: glyph(padlock, True), 20003: glyph(padlock, False), 20100: folder_open,
        20101: disk, 20104: bright_contrast, 20105: gamma, 20106: histogram, 20107: curve, 20118: tone_settings,
        20400: swap_aspect, 30007: threshold, 30100: glyph(triangle, True), 30200: glyph(triangle, False)}


def families():
    out = []
    for i, f in enumerate(TOOLBAR):
        out.append((20300 + 2 * i, f, INK, "toolbar"))
        out.append((20301 + 2 * i, f, ACCENT, "toolbar, hovered"))
    for i, f in enumerate(SIMPLE):
        out.append((20500 + 2 * i, f, INK, "simple toolbar"))
        out.append((20501 + 2 * i, f, ACCENT, "simple toolbar, hovered"))
    for k, f in STATUS.items():
        out.append((k, f, INK, "status bar"))
    for k, f in PAGE.items():
        out.append((k, f, INK, "page button"))
    for k in (20000, 20002, 20003, 20100, 20101, 20104, 20105, 20106, 20107, 20118, 20400, 30007):
        out.append((k + 1000, PAGE[k], ACCENT, "page button, hovered"))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ["// Korvex: the icon families of the scanning window (its toolbars, status bar and pages), drawn",
             "// by icons/make_window_icons.py: 16 and 32 pixels each (the tone windows' are in ToneWindows.r).", ""]
    for ident, f, colour, role in sorted(families(), key=lambda e: e[0]):
        names = []
        for size in (16, 32):
            c = Canvas(size)
            f(c, colour)
            name = "%d-%d.png" % (ident, size)
            write_png(os.path.join(OUT, name), c.rgba(), size)
            names.append('png "icons/window/%s";' % name)
        lines.append("iconfamily (%d) { %s }  // %s" % (ident, " ".join(names), role))
    with open(os.path.join(HERE, "..", "MainWindowIcons.r"), "w") as r:
        r.write("\n".join(lines) + "\n")
    print(len(families()), "families")


if __name__ == "__main__":
    main()

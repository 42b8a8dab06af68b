#!/usr/bin/env python3
"""Draws the tab-parts picture ('PICT' 16100) as tab-parts.png beside this script: the curved
ends of large tabs (horizontal and turned for vertical tabs), the panel corners and the soft
shadows beside them, in black on white with grey anti-aliased edges. The tab controls and the
film thumbnails paint colours through it as a deep mask, so black is "all colour", white
"nothing" and greys blend. Run it again after a change; the resource compiler reads the PNG."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 78, 34
SAMPLES = 4          # supersampling per axis for the smooth edges
NEAR, FAR = 0.27, 0.13   # shadow strength one and two pixels out (0x4444 and 0x2222 of black)


def write_png(path, grey):
    raw = b"".join(b"\0" + bytes(v for g in row for v in (g, g, g, 255)) for row in grey)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def smoothstep(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def left_end(x, y):
    """Inside the left end of a horizontal tab 20 high: an S-shaped slope rising to the right,
    rounded at the top into the tab's top edge (piece 0 is 12 wide)."""
    if y < 0 or y >= 20 or x < 0:
        return False
    edge = 11.0 * (1.0 - smoothstep(y / 20.0)) if y > 1.5 else 11.0 + (1.5 - y) * 0.6
    return x >= edge


def horizontal_tab(x, y, width):
    """The whole horizontal tab of the given width: left end, middle, mirrored right end."""
    if x < 12:
        return left_end(x, y)
    if x >= width - 12:
        return left_end(width - x, y)
    return 0 <= y < 20


def vertical_tab(x, y, height):
    """A vertical tab 20 wide on the right: the horizontal tab turned a quarter turn clockwise
    (its top runs to the right)."""
    return horizontal_tab(y, 19.999 - x, height)


def corner(x, y, cx, cy):
    """A quarter disc of radius 6 round (cx, cy) within its 6 x 6 cell."""
    return (x - cx) ** 2 + (y - cy) ** 2 <= 36.0


def coverage(inside, px, py):
    n = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                n += 1
    return n / (SAMPLES * SAMPLES)


def shadow(inside, dx, dy):
    """Shadow of a shape: strong one step out along (dx, dy), weaker two steps out."""
    def alpha(x, y):
        near = coverage(lambda a, b: inside(a - dx, b - dy), x, y)
        far = coverage(lambda a, b: inside(a - 2 * dx, b - 2 * dy), x, y)
        return max(near * NEAR, far * FAR)
    return alpha


alpha = [[0.0] * WIDTH for _ in range(HEIGHT)]


def put(left, top, width, height, sample):
    for y in range(height):
        for x in range(width):
            alpha[top + y][left + x] = sample(x, y)


TAB = 60  # a long tab from which the end pieces and their shadows are cut
# 0, 1: the two ends of a horizontal large tab.
put(0, 0, 12, 20, lambda x, y: coverage(lambda a, b: horizontal_tab(a, b, TAB), x, y))
put(12, 0, 12, 20, lambda x, y: coverage(lambda a, b: horizontal_tab(a + TAB - 12, b, TAB), x, y))
# 2: the shadow right of a horizontal tab; its right edge lies two pixels beyond the tab's.
put(24, 0, 14, 20, lambda x, y: shadow(lambda a, b: horizontal_tab(a, b, TAB), 1, 0)(x + TAB - 12, y))
# 3, 4: the ends of a vertical large tab, turned.
put(38, 0, 20, 12, lambda x, y: coverage(lambda a, b: vertical_tab(a, b, TAB), x, y))
put(58, 0, 20, 12, lambda x, y: coverage(lambda a, b: vertical_tab(a, b + TAB - 12, TAB), x, y))
# 5, 6: its shadows at the top right and bottom right, right edges two pixels beyond the tab's.
put(38, 12, 20, 14, lambda x, y: shadow(lambda a, b: vertical_tab(a, b, TAB), 1, 1)(x + 2, y))
put(58, 12, 20, 14, lambda x, y: shadow(lambda a, b: vertical_tab(a, b, TAB), 1, 1)(x + 2, y + TAB + 2 - 14))
# 7 to 10: the panel's rounded corners.
put(0, 20, 6, 6, lambda x, y: coverage(lambda a, b: corner(a, b, 6, 6), x, y))
put(6, 20, 6, 6, lambda x, y: coverage(lambda a, b: corner(a, b, 0, 6), x, y))
put(0, 26, 6, 6, lambda x, y: coverage(lambda a, b: corner(a, b, 6, 0), x, y))
put(6, 26, 6, 6, lambda x, y: coverage(lambda a, b: corner(a, b, 0, 0), x, y))
# 11: the cell of a top-left corner (the film thumbnails' frames take its size).
put(12, 20, 6, 6, lambda x, y: coverage(lambda a, b: corner(a, b, 6, 6), x, y))
# 12 to 14: the corners' shadows, to the right, below, and both.
top_right = lambda a, b: corner(a, b, 0, 6) and 0 <= a < 6 and 0 <= b < 6
bottom_left = lambda a, b: corner(a, b, 6, 0) and 0 <= a < 6 and 0 <= b < 6
bottom_right = lambda a, b: corner(a, b, 0, 0) and 0 <= a < 6 and 0 <= b < 6
put(18, 20, 8, 6, shadow(lambda a, b: top_right(a, b) or (a < 0 and 0 <= b < 6), 1, 0))
put(12, 26, 6, 8, shadow(lambda a, b: bottom_left(a, b) or (b < 0 and 0 <= a < 6), 0, 1))
put(18, 26, 8, 8, shadow(lambda a, b: bottom_right(a, b) or (a < 0 and 0 <= b < 6) or (b < 0 and 0 <= a < 6), 1, 1))

grey = [[round(255 * (1.0 - a)) for a in row] for row in alpha]
write_png(os.path.join(HERE, "tab-parts.png"), grey)

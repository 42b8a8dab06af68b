#!/usr/bin/env python3
"""Draws the tone windows' icons as PNGs beside this script (16 and 32 pixels): the slider and
histogram handles (20108 shadow, 20109 midtone, 20110 highlight: triangles pointing up at the
value, their tip on the icon's middle), the black, middle and white eyedroppers (20111 to
20113), the gamma legend (20114), the brightness and contrast legends (30000 bright, 30001 dim,
30002 high contrast, 30003 low contrast), the threshold's white and black (30010, 30020), the
grey-balance eyedropper (30030), the colour legend (30040) and the after-adjustment legend
(30050). Shapes are sampled 8 x 8 times a pixel, so edges are smooth. Run it again after a
change; the resource compiler reads the PNGs it writes."""
import math
import os

from make_icons import write_png

HERE = os.path.dirname(os.path.abspath(__file__))
SUB = 8
INK = (48, 52, 60)
FRAME = (90, 96, 108)


class Canvas:
    """Layers of shapes in a 16-unit square, painted in order (later ones on top)."""

    def __init__(self):
        self.layers = []

    def add(self, inside, colour):
        self.layers.append((inside, colour))
        return self

    def render(self, size):
        scale = 16.0 / size
        rows = []
        for y in range(size):
            row = []
            for x in range(size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SUB):
                    for sx in range(SUB):
                        u = (x + (sx + 0.5) / SUB) * scale
                        v = (y + (sy + 0.5) / SUB) * scale
                        colour = None
                        for inside, c in self.layers:
                            if inside(u, v):
                                colour = c(u, v) if callable(c) else c
                        if colour:
                            a = colour[3] if len(colour) > 3 else 255
                            for k in range(3):
                                acc[k] += colour[k] * a
                            acc[3] += a
                n = SUB * SUB
                if acc[3] == 0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append(tuple(int(round(acc[k] / acc[3])) for k in range(3)) +
                               (int(round(acc[3] / n)),))
            rows.append(row)
        return rows


def polygon(points):
    def inside(u, v):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def inset(points, d):
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        dx, dy = x - cx, y - cy
        length = math.hypot(dx, dy) or 1
        out.append((x - dx / length * d * 1.6, y - dy / length * d * 1.6))
    return out


def circle(cx, cy, r):
    return lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda u, v: (r - w) ** 2 <= (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def rect(left, top, right, bottom):
    return lambda u, v: left <= u < right and top <= v < bottom


def both(a, b):
    return lambda u, v: a(u, v) and b(u, v)


def segment(x0, y0, x1, y1, width):
    def inside(u, v):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(u - (x0 + t * dx), v - (y0 + t * dy)) <= width / 2
    return inside


def handle(fill, edge):
    """A triangle pointing up, its tip at the middle of the top edge."""
    outer = [(8.0, 1.0), (15.2, 14.6), (0.8, 14.6)]
    c = Canvas().add(polygon(outer), edge).add(polygon(inset(outer, 1.1)), fill)
    return c


def eyedropper(liquid):
    c = Canvas()
    # Bulb at the top right, glass tube down to the tip at the bottom left.
    c.add(circle(12.0, 4.0, 3.4), INK)
    c.add(segment(9.2, 6.8, 3.0, 13.0, 4.2), INK)
    c.add(segment(9.2, 6.8, 3.4, 12.6, 2.4), (236, 240, 245))
    c.add(segment(7.2, 8.8, 3.4, 12.6, 2.4), liquid)
    c.add(segment(3.0, 13.0, 1.6, 14.4, 1.6), INK)
    c.add(segment(8.0, 5.4, 10.6, 8.0, 1.4), INK)  # the collar
    return c


def sun(core, rays, short):
    c = Canvas()
    for i in range(8):
        a = i * math.pi / 4
        r0, r1 = 5.0, (6.4 if short else 7.6)
        c.add(segment(8 + r0 * math.cos(a), 8 + r0 * math.sin(a), 8 + r1 * math.cos(a),
                      8 + r1 * math.sin(a), 1.5), rays)
    c.add(circle(8, 8, 4.0), rays)
    c.add(circle(8, 8, 3.0), core)
    return c


def contrast(dark, light):
    c = Canvas().add(circle(8, 8, 7.0), INK)
    c.add(both(circle(8, 8, 6.0), lambda u, v: u < 8), dark)
    c.add(both(circle(8, 8, 6.0), lambda u, v: u >= 8), light)
    return c


def gamma_legend():
    c = Canvas().add(rect(1, 1, 15, 15), FRAME).add(rect(2, 2, 14, 14), (250, 250, 250))
    steps = 40
    for i in range(steps):
        t0, t1 = i / steps, (i + 1) / steps
        c.add(segment(2 + 12 * t0, 14 - 12 * t0 ** 0.45, 2 + 12 * t1, 14 - 12 * t1 ** 0.45, 1.4), INK)
    return c


def swatch(fill):
    return Canvas().add(rect(2, 2, 14, 14), FRAME).add(rect(3, 3, 13, 13), fill)


def grey_balance():
    c = eyedropper((128, 128, 128))
    c.add(circle(12.5, 12.5, 3.2), INK)
    c.add(both(circle(12.5, 12.5, 2.4), lambda u, v: v < 12.5 and u < 12.5), (220, 60, 50))
    c.add(both(circle(12.5, 12.5, 2.4), lambda u, v: v < 12.5 and u >= 12.5), (60, 170, 70))
    c.add(both(circle(12.5, 12.5, 2.4), lambda u, v: v >= 12.5), (60, 100, 220))
    return c


def colours():
    c = Canvas()
    c.add(circle(8, 5.6, 4.4), (225, 60, 55, 230))
    c.add(circle(5.4, 10.2, 4.4), (60, 170, 75, 200))
    c.add(circle(10.6, 10.2, 4.4), (60, 100, 225, 180))
    return c


def after_adjustment():
    c = Canvas().add(rect(1, 1, 15, 15), FRAME).add(rect(2, 2, 14, 14), (250, 250, 250))
    heights = [2, 4, 7, 9, 8, 6, 5, 3]
    for i, h in enumerate(heights):
        x = 2.5 + i * 1.4
        c.add(rect(x, 14 - h, x + 1.1, 14), (150, 156, 168))
    for i in range(30):
        t0, t1 = i / 30, (i + 1) / 30
        s = lambda t: 0.5 - 0.5 * math.cos(math.pi * t)
        c.add(segment(2 + 12 * t0, 14 - 12 * s(t0), 2 + 12 * t1, 14 - 12 * s(t1), 1.3), (40, 90, 200))
    return c


ICONS = {
    20108: ("handle-shadow", handle((58, 60, 66), (20, 20, 24))),
    20109: ("handle-midtone", handle((140, 142, 148), (48, 50, 56))),
    20110: ("handle-highlight", handle((255, 255, 255), (64, 66, 72))),
    20111: ("eyedropper-black", eyedropper((16, 16, 16))),
    20112: ("eyedropper-middle", eyedropper((132, 132, 132))),
    20113: ("eyedropper-white", eyedropper((255, 255, 255))),
    20114: ("gamma", gamma_legend()),
    30000: ("brightness-high", sun((255, 236, 150), (236, 170, 40), False)),
    30001: ("brightness-low", sun((120, 116, 104), (88, 84, 76), True)),
    30002: ("contrast-high", contrast((0, 0, 0), (255, 255, 255))),
    30003: ("contrast-low", contrast((120, 120, 120), (176, 176, 176))),
    30010: ("threshold-white", swatch((255, 255, 255))),
    30020: ("threshold-black", swatch((0, 0, 0))),
    30030: ("eyedropper-grey", grey_balance()),
    30040: ("colour", colours()),
    30050: ("after-adjustment", after_adjustment()),
}

if __name__ == "__main__":
    for number, (name, canvas) in ICONS.items():
        for size in (16, 32):
            write_png(os.path.join(HERE, "%s-%d.png" % (name, size)), canvas.render(size), size)

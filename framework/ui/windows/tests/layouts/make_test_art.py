#!/usr/bin/env python3
"""Draws the expand control's two icons for the tone window tests (the main window's issue
authors the driver's own under the same ids): a triangle pointing down while the lower part
shows (30100) and right while it is folded away (30200), 16 and 32 pixels."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "..", "resources", "Korvex", "icons"))
from make_icons import write_png  # noqa: E402

SUB = 8
INK = (70, 74, 84)


def triangle(points, size):
    def inside(u, v):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            (xi, yi), (xj, yj) = points[i], points[j]
            if (yi > v) != (yj > v) and u < (xj - xi) * (v - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            n = sum(inside((x + (sx + 0.5) / SUB) * 16 / size, (y + (sy + 0.5) / SUB) * 16 / size)
                    for sy in range(SUB) for sx in range(SUB))
            row.append(INK + (int(round(255 * n / (SUB * SUB))),))
        rows.append(row)
    return rows


ICONS = {
    "expanded": [(3.5, 5.5), (12.5, 5.5), (8.0, 11.5)],
    "collapsed": [(5.5, 3.5), (11.5, 8.0), (5.5, 12.5)],
}

if __name__ == "__main__":
    for name, points in ICONS.items():
        for size in (16, 32):
            write_png(os.path.join(HERE, "%s-%d.png" % (name, size)), triangle(points, size), size)

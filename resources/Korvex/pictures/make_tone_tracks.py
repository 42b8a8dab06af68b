#!/usr/bin/env python3
"""Draws the tracks under the tone windows' sliders as PNGs beside this script, one column per
step of a 256-pixel track, each in a thin dark frame: brightness (16110) from black to white,
contrast (16111) from flat grey at the left to black below white at the right, and gamma
(16112) the middle grey as the gamma of each place of the slider (0.1 at the left, 10 at the
right) shows it. Run it again after a change; the resource compiler reads the PNGs it writes."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 258, 12
EDGE = (110, 114, 122)


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    data = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def track(shade):
    """shade(t, upper) -> grey level for the place t (0 to 1) in the upper or lower half."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
                row.append(EDGE)
                continue
            g = max(0, min(255, int(round(shade((x - 1) / (WIDTH - 3), y < HEIGHT // 2)))))
            row.append((g, g, g))
        rows.append(row)
    return rows


def gamma_shade(t, upper):
    gamma = (10 + t * 990) / 100.0
    return 255 * 0.5 ** (1 / gamma)


TRACKS = {
    "brightness-track": lambda t, upper: 255 * t,
    "contrast-track": lambda t, upper: 128 + (127 if upper else -128) * t,
    "gamma-track": gamma_shade,
}

if __name__ == "__main__":
    for name, shade in TRACKS.items():
        write_png(os.path.join(HERE, name + ".png"), track(shade))

#!/usr/bin/env python3
"""Writes the twelve road, railway and bridge textures under data/textures/.

Plain Python (no imaging library): seeded value noise that wraps at the
texture edge, written as 8-bit RGB PNG files. Every picture tiles both ways.
On the road surfaces u (the picture's x) runs across the carriageway and v
(its y) along it, so lane marks of the one-way carriageways lie at whole
fractions of the width. Painted lines are meshes of their own
(road_paint.png), so the other surfaces carry no markings. Run from anywhere:

    python3 tools/make_road_textures.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

# The tiling value noise of the ground textures (this folder is on the path when run).
from make_ground_textures import lattice, value_noise  # noqa: E402

SIZE = 128
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures")


def noise_field(seed, base=4, octaves=4):
    """Fractal noise in about [0, 1] over SIZE x SIZE pixels that tiles."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            total, amp, norm = 0.0, 1.0, 0.0
            for o in range(octaves):
                period = base << o
                total += amp * value_noise(x * period / SIZE, y * period / SIZE, seed + o, period)
                norm += amp
                amp *= 0.5
            row.append(total / norm)
        rows.append(row)
    return rows


def speck(x, y, seed):
    """Per-pixel hash in [0, 1]: grit and gravel."""
    return lattice(x, y, seed, SIZE)


def clamp_byte(v):
    return max(0, min(255, int(round(v * 255))))


def mix(a, b, t):
    return [a[i] + (b[i] - a[i]) * t for i in range(3)]


def shade(c, f):
    return [v * f for v in c]


def write_png(folder, name, pixels):
    raw = b"".join(b"\x00" + bytes(clamp_byte(v) for px in row for v in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(png)


def picture(colour_at):
    return [[colour_at(x, y) for x in range(SIZE)] for y in range(SIZE)]


# ---- road surfaces -------------------------------------------------------

def tarmac(seed, dark, light, grit=0.85):
    """Asphalt: mottled between two greys with light grit."""
    h = noise_field(seed, base=8, octaves=4)

    def at(x, y):
        c = mix(dark, light, min(1.0, max(0.0, 0.5 + 1.3 * (h[y][x] - 0.5))))
        if speck(x, y, seed + 7) > grit:
            c = shade(c, 1.25)
        return c
    return at


def lane_marks(base, lanes):
    """Dashed white lane dividers at whole fractions of the width, dashes along v."""
    def at(x, y):
        c = base(x, y)
        for k in range(1, lanes):
            centre = SIZE * k / lanes
            if abs(x + 0.5 - centre) < 1.5 and (y % 64) < 36:
                c = mix(c, [0.86, 0.86, 0.82], 0.9)
        return c
    return at


def track():
    """Dirt track: two worn wheel ruts and grass down the middle and the sides."""
    dirt = noise_field(101, base=8, octaves=4)
    grass = noise_field(102, base=16, octaves=3)

    def at(x, y):
        u = (x + 0.5) / SIZE
        rut = min(abs(u - 0.3), abs(u - 0.7))
        ground = mix([0.33, 0.25, 0.16], [0.52, 0.42, 0.29], dirt[y][x])
        green = mix([0.22, 0.32, 0.12], [0.38, 0.50, 0.20], grass[y][x])
        # Grass thins towards the ruts; the ruts themselves are bare and darker.
        cover = min(1.0, max(0.0, (rut - 0.08) / 0.1 + 0.6 * (grass[y][x] - 0.5)))
        c = mix(ground, green, cover)
        if rut < 0.05:
            c = shade(c, 0.82)
        return c
    return at


# ---- railway and bridges -------------------------------------------------

def ballast():
    """Grey ballast with dark timber sleepers across the bed, four to a tile."""
    stones = noise_field(201, base=32, octaves=2)
    grain = noise_field(202, base=4, octaves=2)

    def at(x, y):
        g = 0.35 + 0.3 * stones[y][x] + 0.25 * (speck(x, y, 203) - 0.5)
        c = [g, g * 0.97, g * 0.93]
        if (y % 32) < 10 and 0.12 < (x + 0.5) / SIZE < 0.88:
            c = mix([0.20, 0.14, 0.09], [0.32, 0.24, 0.16], grain[y][x])
        return c
    return at


def stone():
    """Dressed stone blocks in a running bond with dark mortar joints."""
    face = noise_field(301, base=8, octaves=4)

    def at(x, y):
        row = y // 16
        shift = 16 if row % 2 else 0
        bx = (x + shift) % 32
        by = y % 16
        tone = 0.85 + 0.3 * lattice((x + shift) // 32, row, 302, SIZE)
        c = shade(mix([0.45, 0.42, 0.37], [0.64, 0.60, 0.53], face[y][x]), tone)
        if bx < 2 or by < 2:
            c = [0.27, 0.25, 0.22]
        return c
    return at


def concrete():
    """Cast concrete with formwork seams every half tile."""
    h = noise_field(401, base=16, octaves=3)

    def at(x, y):
        c = mix([0.55, 0.55, 0.52], [0.72, 0.71, 0.68], h[y][x])
        if speck(x, y, 402) > 0.93:
            c = shade(c, 0.85)
        if x % 64 == 0 or y % 64 == 0:
            c = shade(c, 0.78)
        return c
    return at


def timber():
    """Weathered planks laid across the deck, each its own tone, with gaps."""
    grain = noise_field(501, base=4, octaves=3)

    def at(x, y):
        plank = y // 16
        tone = 0.85 + 0.3 * lattice(plank, 0, 502, SIZE)
        streak = 0.5 + 0.5 * math.sin((y % 16) / 16 * 2 * math.pi * 2 + 6.0 * grain[y][x])  # grain along the plank
        c = shade(mix([0.34, 0.25, 0.16], [0.52, 0.40, 0.27], 0.6 * streak + 0.4 * grain[y][x]), tone)
        if y % 16 == 0:
            c = [0.14, 0.10, 0.07]
        return c
    return at


def paint():
    """Road paint: off-white with slight wear."""
    h = noise_field(601, base=16, octaves=2)

    def at(x, y):
        return shade([0.93, 0.93, 0.88], 0.9 + 0.1 * h[y][x])
    return at


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else OUT
    os.makedirs(folder, exist_ok=True)
    country = tarmac(11, [0.20, 0.20, 0.21], [0.33, 0.33, 0.33])
    street = tarmac(21, [0.16, 0.16, 0.17], [0.27, 0.27, 0.28])
    carriageway = tarmac(31, [0.17, 0.17, 0.18], [0.29, 0.29, 0.30])
    plain = tarmac(41, [0.18, 0.18, 0.19], [0.30, 0.30, 0.31], grit=0.92)
    pictures = [
        ("road_country.png", country),
        ("road_track.png", track()),
        ("rail_ballast.png", ballast()),
        ("bridge_stone.png", stone()),
        ("bridge_concrete.png", concrete()),
        ("bridge_timber.png", timber()),
        ("road_street.png", street),
        ("road_oneway1.png", carriageway),
        ("road_oneway2.png", lane_marks(carriageway, 2)),
        ("road_oneway3.png", lane_marks(carriageway, 3)),
        ("road_plain.png", plain),
        ("road_paint.png", paint()),
    ]
    for name, colour_at in pictures:
        write_png(folder, name, picture(colour_at))


if __name__ == "__main__":
    main()

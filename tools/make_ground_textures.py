#!/usr/bin/env python3
"""Writes the small tileable ground textures under data/textures/ground/.

Plain Python (no imaging library): seeded value noise that wraps at the
texture edge, written as 8-bit RGB PNG files. Run from anywhere:

    python3 tools/make_ground_textures.py
"""
import math
import os
import struct
import zlib

SIZE = 128
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures", "ground")


def lattice(x, y, seed, period):
    """Hash of a lattice point in [0, 1], wrapping at period."""
    k = ((x % period) * 374761393 + (y % period) * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    w = ((k ^ (k >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((w ^ (w >> 16)) & 0xFFFFFF) / 16777215.0


def value_noise(u, v, seed, period):
    x0, y0 = int(math.floor(u)), int(math.floor(v))
    fx, fy = u - x0, v - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = lattice(x0, y0, seed, period)
    b = lattice(x0 + 1, y0, seed, period)
    c = lattice(x0, y0 + 1, seed, period)
    d = lattice(x0 + 1, y0 + 1, seed, period)
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy


def fbm(x, y, seed, base=4, octaves=4):
    """Fractal noise in about [0, 1] that tiles over SIZE pixels."""
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        period = base << o
        total += amp * value_noise(x * period / SIZE, y * period / SIZE, seed + o, period)
        norm += amp
        amp *= 0.5
    return total / norm


def height_field(seed, base=4, octaves=4):
    return [[fbm(x, y, seed, base, octaves) for x in range(SIZE)] for y in range(SIZE)]


def write_png(name, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def clamp_byte(v):
    return max(0, min(255, int(round(v * 255))))


def colour_map(h, detail, dark, light, speck=None, speck_at=2.0):
    """Blend two colours by the height field; optional specks where the detail noise is high."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            t = min(1.0, max(0.0, 0.25 + 0.9 * (h[y][x] - 0.5) + 0.35 * (detail[y][x] - 0.5) + 0.25))
            c = [dark[i] + (light[i] - dark[i]) * t for i in range(3)]
            if speck and detail[y][x] > speck_at:
                c = list(speck)
            row.append(tuple(clamp_byte(v) for v in c))
        rows.append(row)
    return rows


def normal_map(h, strength):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx = (h[y][(x + 1) % SIZE] - h[y][(x - 1) % SIZE]) * strength
            dy = (h[(y + 1) % SIZE][x] - h[(y - 1) % SIZE][x]) * strength
            n = (-dx, -dy, 1.0)
            length = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2)
            row.append(tuple(clamp_byte(0.5 + 0.5 * c / length) for c in n))
        rows.append(row)
    return rows


def surface_map(h, rough_lo, rough_hi):
    """Red ambient occlusion, green roughness, blue height."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            v = h[y][x]
            row.append((clamp_byte(0.55 + 0.45 * v), clamp_byte(rough_lo + (rough_hi - rough_lo) * (1 - v)),
                        clamp_byte(v)))
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    grass_h = height_field(11, base=8)
    grass_d = height_field(12, base=32, octaves=2)
    write_png("grass.png", colour_map(grass_h, grass_d, (0.20, 0.30, 0.10), (0.42, 0.55, 0.22)))
    write_png("grass_nor.png", normal_map(grass_h, 6.0))
    write_png("grass_surface.png", surface_map(grass_h, 0.75, 0.95))

    dirt_h = height_field(21, base=8)
    dirt_d = height_field(22, base=32, octaves=2)
    write_png("dirt.png", colour_map(dirt_h, dirt_d, (0.30, 0.22, 0.14), (0.52, 0.41, 0.28),
                                     speck=(0.60, 0.56, 0.50), speck_at=0.8))
    mud_h = height_field(31, base=4)
    mud_d = height_field(32, base=16, octaves=2)
    write_png("mud.png", colour_map(mud_h, mud_d, (0.17, 0.13, 0.09), (0.33, 0.27, 0.19)))
    floor_h = height_field(41, base=8)
    floor_d = height_field(42, base=32, octaves=2)
    write_png("forest_floor.png", colour_map(floor_h, floor_d, (0.20, 0.14, 0.08), (0.40, 0.30, 0.16),
                                             speck=(0.30, 0.38, 0.15), speck_at=0.78))

    concrete_h = height_field(51, base=16, octaves=3)
    concrete_d = height_field(52, base=64, octaves=1)
    write_png("concrete.png", colour_map(concrete_h, concrete_d, (0.55, 0.55, 0.53), (0.70, 0.70, 0.67)))
    tarmac_h = height_field(61, base=32, octaves=2)
    tarmac_d = height_field(62, base=64, octaves=1)
    write_png("tarmac.png", colour_map(tarmac_h, tarmac_d, (0.12, 0.12, 0.13), (0.24, 0.24, 0.25),
                                       speck=(0.40, 0.40, 0.40), speck_at=0.85))
    ford_h = height_field(71, base=16, octaves=3)
    ford_d = height_field(72, base=64, octaves=1)
    write_png("ford.png", colour_map(ford_h, ford_d, (0.36, 0.33, 0.28), (0.58, 0.55, 0.48),
                                     speck=(0.70, 0.68, 0.62), speck_at=0.8))


if __name__ == "__main__":
    main()

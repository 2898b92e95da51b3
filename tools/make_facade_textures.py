#!/usr/bin/env python3
"""Makes the facade textures of data/textures/facades/.

Every facade is one 12 x 6 m wall layer (four 3 m bays by two 3 m storeys) at
256 x 128 pixels, with "<name>_nor.jpg" (tangent-space normals) and
"<name>_arm.jpg" (R occlusion, G roughness, B metalness) beside it. Window panes
are glossy (low roughness): the renderer reads them as glass.

The same layers also cover the ground and the roofs that lie flat: the tarmac
of car parks, with and without bay lines, and the felt of flat roofs. These
have no glossy texel anywhere, so nothing on them is ever taken for a window.

Pictures are drawn here and written as JPEG through stb_image_write, compiled
from the system's stb headers with the C compiler. Deterministic: the same run
gives the same files.

    python3 tools/make_facade_textures.py [output folder]
"""

import os
import subprocess
import sys
import tempfile

W, H = 256, 128
BAY = W // 4      # 64 px = 3 m
STOREY = H // 2   # 64 px = 3 m
QUALITY = {"": 70, "_nor": 50, "_arm": 50}  # maps tolerate more loss than colour

ENCODER_C = r"""
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>
/* ppm-to-jpg <in.ppm> <out.jpg> <quality> */
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    int w, h, maxv;
    if (fscanf(f, "P6 %d %d %d", &w, &h, &maxv) != 3) return 1;
    fgetc(f);
    unsigned char* px = malloc((size_t)w * h * 3);
    if (fread(px, 1, (size_t)w * h * 3, f) != (size_t)w * h * 3) return 1;
    fclose(f);
    return stbi_write_jpg(argv[2], w, h, 3, px, atoi(argv[3])) ? 0 : 1;
}
"""


def hash01(x, y, seed):
    """Lattice hash in [0, 1]."""
    k = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    k = ((k ^ (k >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((k ^ (k >> 16)) & 0xFFFFFF) / 16777215.0


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v + 0.5)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(c, f):
    return tuple(v * f for v in c)


# ---------------------------------------------------------------------------
# Wall patterns: (x, y) -> (colour, height 0..1, roughness 0..1, metal 0..1)
# ---------------------------------------------------------------------------

GLASS = (40, 58, 78)


def brick(base, mortar, seed):
    def f(x, y):
        row = y // 5
        off = 6 if row % 2 else 0
        col = (x + off) // 12
        if y % 5 == 4 or (x + off) % 12 == 11:
            return mortar, 0.3, 0.9, 0.0
        v = 0.85 + 0.3 * hash01(col, row, seed)
        return shade(base, v), 0.7, 0.85, 0.0
    return f


def render(base, seed):
    def f(x, y):
        n = hash01(x // 3, y // 3, seed) * 0.08
        return shade(base, 0.96 + n), 0.5, 0.9, 0.0
    return f


def stone(base, seed):
    def f(x, y):
        row = y // 10
        off = (row * 7) % 16
        col = (x + off) // 16
        if y % 10 == 9 or (x + off) % 16 == 15:
            return shade(base, 0.6), 0.2, 0.95, 0.0
        v = 0.8 + 0.35 * hash01(col, row, seed)
        return shade(base, v), 0.75, 0.9, 0.0
    return f


def panels(base, seed):
    def f(x, y):
        if x % 32 == 0 or y % 32 == 0:
            return shade(base, 0.7), 0.3, 0.9, 0.0
        return shade(base, 0.92 + 0.1 * hash01(x // 32, y // 32, seed)), 0.6, 0.85, 0.0
    return f


def ribs(base, spacing, metal, seed):
    def f(x, y):
        t = (x % spacing) / spacing
        ridge = 1.0 - abs(t - 0.5) * 2.0
        return shade(base, 0.8 + 0.25 * ridge), ridge, 0.45 if metal else 0.85, metal
    return f


def boards(base, seed):
    def f(x, y):
        b = x // 10
        if x % 10 == 9:
            return shade(base, 0.55), 0.2, 0.9, 0.0
        grain = 0.06 * hash01(b, y // 6, seed)
        return shade(base, 0.85 + 0.2 * hash01(b, 0, seed) + grain), 0.6, 0.85, 0.0
    return f


def foliage(base, seed, stripes=False):
    def f(x, y):
        n = hash01(x // 3, y // 3, seed) * 0.4 + hash01(x // 8, y // 8, seed + 1) * 0.6
        v = 0.75 + 0.4 * n
        if stripes and (x // 32) % 2:
            v *= 0.9
        return shade(base, v), n, 0.95, 0.0
    return f


def slabs(base, seed):
    def f(x, y):
        if x % 21 == 0 or y % 21 == 0:
            return shade(base, 0.65), 0.2, 0.9, 0.0
        return shade(base, 0.9 + 0.15 * hash01(x // 21, y // 21, seed)), 0.6, 0.85, 0.0
    return f


def tiles(base, seed):
    def f(x, y):
        row = y // 8
        off = 4 if row % 2 else 0
        t = (y % 8) / 8.0
        if (x + off) % 8 == 0:
            return shade(base, 0.6), 0.2, 0.8, 0.0
        v = (0.7 + 0.4 * t) * (0.9 + 0.2 * hash01((x + off) // 8, row, seed))
        return shade(base, v), t, 0.7, 0.0
    return f


# ---------------------------------------------------------------------------
# Surfaces that lie flat: tarmac, car park bays, roofing felt. A layer laid on
# the ground or a flat roof is 12 m along u and 6 m along v, so these patterns
# are drawn in metres.
# ---------------------------------------------------------------------------

PX_PER_M = W / 12.0                # 21.33 px a metre, both ways
PAINT = (214, 212, 198)            # worn white road paint
BAY_WIDTH = 2.0                    # the town's car park bays are 2 m wide ...
BAY_LINE_END = 3.7                 # ... and 4 m deep: the lines stop short of the aisle
LINE_HALF = 0.06                   # half a painted line's width, metres


def smooth_noise(x, y, cell, seed):
    """Value noise over a lattice of cell px, bilinear, wrapping with the layer
    (cell divides W and H) so that the tiles meet without a seam."""
    cx, cy = W // cell, H // cell
    gx, gy = x // cell, y // cell
    tx, ty = (x % cell + 0.5) / cell, (y % cell + 0.5) / cell
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    def at(i, j):
        return hash01(i % cx, j % cy, seed)
    top = at(gx, gy) + (at(gx + 1, gy) - at(gx, gy)) * tx
    bottom = at(gx, gy + 1) + (at(gx + 1, gy + 1) - at(gx, gy + 1)) * tx
    return top + (bottom - top) * ty


def tarmac(base, seed):
    """Fine aggregate over broad patches of wear; rough everywhere."""
    def f(x, y):
        grain = hash01(x, y, seed) - 0.5
        patch = smooth_noise(x, y, 32, seed + 1) * 0.6 + smooth_noise(x, y, 8, seed + 2) * 0.4
        v = 0.9 + 0.16 * patch + 0.14 * grain
        return shade(base, v), 0.45 + 0.15 * grain, 0.92, 0.0
    return f


def bay_lines(ground, seed):
    """Bay lines over a surface: v = 0 is the row's head line, where the bays'
    backs meet; the dividers run 2 m apart across the row towards the aisle."""
    def f(x, y):
        um, vm = (x + 0.5) / PX_PER_M, (y + 0.5) / PX_PER_M
        d = um % BAY_WIDTH
        divider = (d < LINE_HALF or d > BAY_WIDTH - LINE_HALF) and vm < BAY_LINE_END
        head = vm < 2.0 * LINE_HALF
        if divider or head:
            wear = 0.82 + 0.18 * hash01(x // 2, y // 2, seed)
            return shade(PAINT, wear), 0.55, 0.75, 0.0
        return ground(x, y)
    return f


def felt(base, seed):
    """Torch-on felt in 1 m rolls with lapped seams, its mineral granules
    speckled lighter."""
    def f(x, y):
        vm = (y + 0.5) / PX_PER_M
        lap = vm % 1.0
        granule = hash01(x, y, seed)
        v = 0.92 + 0.12 * smooth_noise(x, y, 16, seed + 1)
        if granule > 0.93:
            v *= 1.35
        if lap < 0.06:  # the lap's edge stands proud and catches the light
            return shade(base, v * 1.18), 0.9, 0.9, 0.0
        if lap < 0.1:
            return shade(base, v * 0.8), 0.2, 0.95, 0.0
        return shade(base, v), 0.5 + 0.1 * granule, 0.95, 0.0
    return f


# ---------------------------------------------------------------------------
# Openings laid over a wall, per bay and storey
# ---------------------------------------------------------------------------

def with_windows(wall, frame, x0, x1, y0, y1, arched=False, storeys=(0, 1)):
    def f(x, y):
        bx, by = x % BAY, y % STOREY
        if (y // STOREY) in storeys and x0 - 2 <= bx < x1 + 2 and y0 - 2 <= by < y1 + 2:
            inside = x0 <= bx < x1 and y0 <= by < y1
            if arched and by < y0 + (x1 - x0) // 2:
                cx = (x0 + x1) / 2.0
                r = (x1 - x0) / 2.0
                dy = (y0 + r) - by
                d = ((bx + 0.5 - cx) ** 2 + dy * dy) ** 0.5
                if d > r + 2:
                    return wall(x, y)
                inside = d <= r
            if not inside:
                return frame, 0.8, 0.6, 0.0
            mullion = bx == (x0 + x1) // 2 or by == (y0 + y1) // 2
            if mullion:
                return frame, 0.6, 0.6, 0.0
            return GLASS, 0.1, 0.05, 0.0
        return wall(x, y)
    return f


def shopfront(wall, glass_frame):
    def f(x, y):
        bx, by = x % BAY, y % STOREY
        if y >= STOREY:  # the shop storey
            if by < 10:
                return (60, 70, 110), 0.9, 0.5, 0.0  # fascia band
            if 4 <= bx < 60 and 14 <= by < 60:
                if bx in (4, 5, 58, 59) or by in (14, 15):
                    return glass_frame, 0.7, 0.4, 0.6
                return GLASS, 0.0, 0.05, 0.0
            return wall(x, y)
        return with_windows(wall, glass_frame, 20, 44, 14, 50)(x, y)
    return f


def garage_doors(wall):
    def f(x, y):
        bx, by = x % BAY, y % STOREY
        if y >= STOREY and 6 <= bx < 58 and 10 <= by < 64:
            band = (by - 10) % 7
            c = (150, 155, 160)
            return shade(c, 0.8 if band == 0 else 1.0), 0.3 if band == 0 else 0.7, 0.5, 0.4
        return wall(x, y)
    return f


def fire_doors(wall):
    def f(x, y):
        bx, by = x % BAY, y % STOREY
        if y >= STOREY and 8 <= bx < 56 and 6 <= by < 64:
            band = (by - 6) % 8
            return shade((170, 30, 25), 0.75 if band == 0 else 1.0), 0.3 if band == 0 else 0.7, 0.4, 0.3
        return wall(x, y)
    return f


def sign_sheet():
    """A 6 x 3 sheet of sign cells; each has a coloured board and a bar of letters."""
    colours = [(30, 60, 150), (200, 40, 40), (240, 200, 40), (30, 120, 60), (240, 240, 240), (120, 40, 120)]
    cw, ch = W / 6.0, H / 3.0

    def f(x, y):
        col, row = int(x / cw), int(y / ch)
        lx, ly = x - col * cw, y - row * ch
        board = colours[(col + row * 2) % len(colours)]
        if lx < 2 or ly < 2 or lx > cw - 3 or ly > ch - 3:
            return (35, 35, 35), 0.8, 0.5, 0.2
        letter = ch * 0.35 < ly < ch * 0.65 and int(lx / 5) % 2 == 0 and 6 < lx < cw - 6
        ink = (250, 250, 250) if sum(board) < 500 else (20, 20, 20)
        return (ink if letter else board), 0.6, 0.3, 0.0
    return f


FACADES = [
    ("BrickRed", with_windows(brick((150, 62, 45), (190, 180, 165), 1), (235, 235, 230), 20, 44, 12, 50)),
    ("BrickBuff", with_windows(brick((196, 160, 110), (210, 205, 190), 2), (240, 240, 235), 18, 46, 12, 50)),
    ("Render", with_windows(render((226, 218, 196), 3), (90, 90, 95), 20, 44, 12, 50)),
    ("Shopfront", shopfront(render((210, 205, 195), 4), (70, 70, 75))),
    ("Industrial", with_windows(ribs((120, 128, 132), 8, 0.6, 5), (60, 60, 60), 6, 58, 6, 18, storeys=(0,))),
    ("ConcretePanel", with_windows(panels((168, 166, 160), 6), (80, 80, 80), 14, 50, 14, 46)),
    ("StoneWall", stone((150, 145, 130), 7)),
    ("HedgeWall", foliage((60, 100, 45), 8)),
    ("FencePanel", boards((140, 105, 70), 9)),
    ("Paving", slabs((165, 160, 150), 10)),
    ("Lawn", foliage((85, 135, 60), 11, stripes=True)),
    ("GarageDoors", garage_doors(brick((150, 62, 45), (190, 180, 165), 12))),
    ("SignSheet", sign_sheet()),
    ("FireDoors", fire_doors(brick((165, 150, 130), (200, 195, 185), 13))),
    ("MetalRoof", ribs((130, 135, 140), 16, 0.9, 14)),
    ("RoofTiles", tiles((160, 70, 50), 15)),
    ("ChurchStonePlain", stone((170, 162, 140), 16)),
    ("ChurchStone", with_windows(stone((170, 162, 140), 16), (120, 115, 100), 22, 42, 8, 56, arched=True)),
    ("ChurchRoof", tiles((80, 85, 95), 17)),
    ("CivicPlain", render((214, 206, 186), 18)),
    ("CivicStone", with_windows(stone((200, 192, 170), 19), (230, 230, 225), 20, 44, 8, 56)),
    ("SchoolBrick", with_windows(brick((170, 80, 55), (195, 190, 180), 20), (235, 235, 230), 8, 56, 14, 48)),
    ("Tarmac", tarmac((66, 68, 71), 21)),
    ("CarParkBays", bay_lines(tarmac((66, 68, 71), 21), 22)),
    ("RoofFelt", felt((52, 53, 57), 23)),
]


def draw(pattern):
    colour, height, arm = [], [], []
    for y in range(H):
        for x in range(W):
            c, h, rough, metal = pattern(x, y)
            colour.append(c)
            height.append(h)
            arm.append((rough, metal))
    normal = []
    for y in range(H):
        for x in range(W):
            # The layer tiles sideways and upwards, so neighbours wrap.
            dx = height[y * W + (x + 1) % W] - height[y * W + (x - 1) % W]
            dy = height[((y + 1) % H) * W + x] - height[((y - 1) % H) * W + x]
            nx, ny, nz = -dx, dy, 1.0
            length = (nx * nx + ny * ny + nz * nz) ** 0.5
            normal.append((128 + 127 * nx / length, 128 + 127 * ny / length, 128 + 127 * nz / length))
    occlusion = [255 * (0.75 + 0.25 * h) for h in height]
    arm_px = [(occlusion[i], 255 * arm[i][0], 255 * arm[i][1]) for i in range(W * H)]
    return colour, normal, arm_px


def write_ppm(path, pixels):
    data = bytearray()
    for p in pixels:
        data += bytes(clamp8(v) for v in p)
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (W, H))
        f.write(data)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "textures", "facades")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "ppm_to_jpg.c")
        exe = os.path.join(tmp, "ppm_to_jpg")
        with open(src, "w") as f:
            f.write(ENCODER_C)
        subprocess.run(["cc", "-O2", "-I/usr/include", src, "-o", exe, "-lm"], check=True)
        for name, pattern in FACADES:
            colour, normal, arm = draw(pattern)
            for suffix, pixels in (("", colour), ("_nor", normal), ("_arm", arm)):
                ppm = os.path.join(tmp, name + suffix + ".ppm")
                write_ppm(ppm, pixels)
                subprocess.run([exe, ppm, os.path.join(out, name + suffix + ".jpg"), str(QUALITY[suffix])], check=True)
            print(name)


if __name__ == "__main__":
    main()

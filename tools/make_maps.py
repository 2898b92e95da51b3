#!/usr/bin/env python3
"""Writes the game's own maps: data/maps.ini (Proving, Sandbox), the map folders
maps/kessel and maps/hamlet, the pictures of Proving and Kessel, and Proving's
outskirts file (the real country beyond its edge).

The relief, water and paint are drawn from the same coordinates as the map lines,
so river channels, the lake hollow, the ford bed and the sea sit where the lines
say. Run from anywhere; it writes into the repository's data folder.

    python3 tools/make_maps.py
"""

import math
import os
import struct
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# ---------------------------------------------------------------------------
# PNG writing (16-bit grey for heights, 8-bit RGBA for paint)
# ---------------------------------------------------------------------------


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _png(path, width, height, depth, colour, rows, pixel_bytes):
    raw = bytearray()
    previous = bytes(width * pixel_bytes)
    for row in rows:
        raw.append(2)  # "Up": smooth ground differs little from the row above
        raw.extend((row[i] - previous[i]) & 0xFF for i in range(len(row)))
        previous = row
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(_chunk(b"IHDR", header))
        out.write(_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(_chunk(b"IEND", b""))


def write_grey16(path, width, height, samples):
    rows = []
    for j in range(height):
        row = bytearray()
        for v in samples[j * width:(j + 1) * width]:
            row += struct.pack(">H", v)
        rows.append(bytes(row))
    _png(path, width, height, 16, 0, rows, 2)


def write_rgba(path, width, height, pixels):
    rows = []
    for j in range(height):
        row = bytearray()
        for p in pixels[j * width:(j + 1) * width]:
            row += bytes(p)
        rows.append(bytes(row))
    _png(path, width, height, 8, 6, rows, 4)


# ---------------------------------------------------------------------------
# Geometry helpers
# ---------------------------------------------------------------------------


def seg_dist(px, pz, ax, az, bx, bz):
    """Distance from p to segment ab and the fraction along it."""
    dx, dz = bx - ax, bz - az
    length2 = dx * dx + dz * dz
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / length2))
    cx, cz = ax + dx * t, az + dz * t
    return math.hypot(px - cx, pz - cz), t


def river_near(px, pz, points):
    """Nearest distance to a river polyline of (x, z, level) and the level there."""
    best, level = 1e9, 0.0
    for (ax, az, al), (bx, bz, bl) in zip(points, points[1:]):
        d, t = seg_dist(px, pz, ax, az, bx, bz)
        if d < best:
            best, level = d, al + (bl - al) * t
    return best, level


def line_near(px, pz, points):
    best = 1e9
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        best = min(best, seg_dist(px, pz, ax, az, bx, bz)[0])
    return best


def smoothstep(e0, e1, x):
    t = max(0.0, min(1.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def along(points, x, z):
    """Distance along a polyline to its point nearest to (x, z)."""
    walked, best, at = 0.0, 1e9, 0.0
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        d, t = seg_dist(x, z, ax, az, bx, bz)
        seg = math.hypot(bx - ax, bz - az)
        if d < best:
            best, at = d, walked + seg * t
        walked += seg
    return at


def fmt(v):
    text = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def pts(points):
    return " ".join(fmt(c) for p in points for c in p)


def key(name):
    return (name.ljust(12) if len(name) < 12 else name + " ") + "= "


# ---------------------------------------------------------------------------
# Proving: the rich default map, 1024 m
# ---------------------------------------------------------------------------

P_SIZE = 1024
P_RIVER = [(20, 140, 17), (150, 150, 13), (300, 160, 10.5), (318, 161, 8.5), (500, 168, 6),
           (700, 174, 3), (850, 178, 0), (940, 182, -1.2)]
P_LAKE = (420, 920)
P_FORD = (650, 172)
P_TOWN = (250, 760)
P_ROADS = {
    "rail": [(200, 4), (200, 1020)],
    "quay": [(200, 950), (520, 960), (845, 960)],
    "long": [(0, 770), (200, 772), (300, 775), (600, 790), (850, 780)],
    "coast": [(850, 8), (850, 400), (850, 780), (840, 1000)],
    "track": [(100, 20), (100, 300)],
    "ford": [(650, 60), (650, 300)],
    "steel": [(500, 20), (500, 300)],
    "street1": [(180, 700), (300, 700)],
    "street2": [(250, 650), (250, 860)],
    "oneway": [(180, 820), (320, 820)],
    "dual": [(300, 775), (300, 900), (420, 990)],
    "roundabout": [(250, 860), (270, 850), (290, 860), (270, 870), (250, 860)],
}


def proving_height(x, z, lake_level):
    h = 4.0 + 1.5 * math.sin(x / 90.0) * math.cos(z / 110.0)
    h += 22.0 * math.exp(-(x * x + z * z) / (250.0 * 250.0))  # NW hills
    h += 8.0 * math.exp(-((x - 40) ** 2 + (z - 1000) ** 2) / (160.0 * 160.0))  # SW rise
    # Coast: shore, a shelf of shallows, then deep sea; a dredged harbour basin in the south.
    if x > 852:
        shore = smoothstep(852, 862, x)
        h = h * (1 - shore) + (-2.5) * shore
        deep = smoothstep(895, 915, x)
        h = h * (1 - deep) + (-8.0) * deep
    if 850 <= x and 925 <= z <= 1000:
        basin = smoothstep(850, 858, x) * smoothstep(925, 935, z) * (1 - smoothstep(990, 1000, z))
        h = h * (1 - basin) + (-5.0) * basin
    # River: banks above the water, channel below it; the ford bed is shallow.
    d, level = river_near(x, z, P_RIVER)
    if d < 30 and x < 900:
        h = max(h, level + 0.8) if d > 7 else h
        if d <= 7:
            bed = level - 1.8
            if math.hypot(x - P_FORD[0], z - P_FORD[1]) < 12:
                bed = level - 0.6
            h = bed
    # Lake hollow, about 4 m deep.
    r = math.hypot(x - P_LAKE[0], z - P_LAKE[1])
    if r < 60:
        h = h - (h - (lake_level - 3.0)) * (1 - smoothstep(35, 60, r))
    return h


def make_proving():
    n = P_SIZE // 2 + 1
    lake_level = round(4.0 + 1.5 * math.sin(P_LAKE[0] / 90.0) * math.cos(P_LAKE[1] / 110.0) - 1.0, 1)
    lo, hi = -12.0, 36.0
    heights, paint1, paint2, paint3 = [], [], [], []
    roads = [p for name, p in P_ROADS.items() if name not in ("rail", "quay")]
    streets = [P_ROADS[k] for k in ("street1", "street2", "oneway", "dual", "roundabout")]
    rails = [P_ROADS["rail"], P_ROADS["quay"]]
    for j in range(n):
        z = 2.0 * j
        for i in range(n):
            x = 2.0 * i
            h = proving_height(x, z, lake_level)
            heights.append(max(0, min(65535, int(round((h - lo) / (hi - lo) * 65535)))))
            road = min(line_near(x, z, r) for r in roads) if x < 900 else 99
            rail = min(line_near(x, z, r) for r in rails)
            d_river, _ = river_near(x, z, P_RIVER)
            town = math.hypot(x - P_TOWN[0], z - P_TOWN[1])
            # paint.png: track/road, mud/stream, woods, town
            r_ch = 255 if road < 4 or rail < 3 else 0
            g_ch = 200 if 6 < d_river < 14 and x < 880 else 0
            woods = (x < 180 and z < 120) or (20 < x < 150 and 520 < z < 680)
            b_ch = 230 if woods and road > 6 and d_river > 14 else 0
            in_town = town < 120 and x < 310
            a_ch = 200 if in_town else 0
            paint1.append((r_ch, g_ch, b_ch, a_ch))
            # paint2.png: fields, thicket, rock, land-use code
            fields = ((560 < x < 640 or 690 < x < 820) and 30 < z < 130) or (485 < x < 555 and 830 < z < 1010) \
                or (20 < x < 120 and 850 < z < 950)
            f_ch = 255 if fields and road > 6 else 0
            t_ch = 180 if (740 < x < 800 and 420 < z < 520) or (30 < x < 90 and 330 < z < 420) else 0
            k_ch = 255 if x < 60 and z < 60 else 0
            use = 0
            if in_town and road > 5 and rail > 8:
                use = 3 if x < 195 else (2 if town < 45 else 1)
            paint2.append((f_ch, t_ch, k_ch, use))
            # paint3.png: concrete, tarmac, ford, battle damage
            concrete = 255 if (815 < x < 900 and 900 < z < 1000 and not (925 < z < 990 and x > 850)) else 0
            if 130 < x < 170 and 540 < z < 580:
                concrete = 255
            tarmac = 255 if min(line_near(x, z, s) for s in streets) < 5 else 0
            ford = 255 if math.hypot(x - P_FORD[0], z - P_FORD[1]) < 12 else 0
            damage = 160 if math.hypot(x - 150, z - 400) < 40 else 0
            paint3.append((concrete, tarmac, ford, damage))
    folder = os.path.join(DATA, "maps", "proving")
    os.makedirs(folder, exist_ok=True)
    write_grey16(os.path.join(folder, "height.png"), n, n, heights)
    write_rgba(os.path.join(folder, "paint.png"), n, n, paint1)
    write_rgba(os.path.join(folder, "paint2.png"), n, n, paint2)
    write_rgba(os.path.join(folder, "paint3.png"), n, n, paint3)
    # Loading picture and aerial photo: small drawings of the map's layout.
    write_rgba(os.path.join(folder, "picture.png"), 64, 40,
               [(60 + (i % 64), 90, 60, 255) for i in range(64 * 40)])
    aerial = []
    for j in range(128):
        for i in range(128):
            x, z = i * 8.0, j * 8.0
            h = proving_height(x, z, lake_level)
            aerial.append((40, 110, 50, 255) if h > -1.2 else (30, 60, 120, 255))
    write_rgba(os.path.join(folder, "aerial.png"), 128, 128, aerial)
    return lake_level


# Proving's outskirts: the country 600 m beyond each edge, 8 m texels. The sea
# runs on east, hills rise west and north, and a village sits by the long road's
# western exit. Its roads continue the map's roads that leave the edge.

P_OUTER_EXTENT = 600
P_OUTER_TEXEL = 8
P_OUTER_LOW, P_OUTER_HIGH = -12.0, 60.0
P_OUTER_VILLAGES = [(-260, 790, 90), (215, -330, 60)]
P_OUTER_ROADS = [
    (6, [(0, 770), (-150, 775), (-300, 800), (-450, 790), (-600, 760)]),
    (3, [(-300, 800), (-320, 620), (-380, 420), (-420, 200)]),
    (6, [(850, 8), (850, -150), (830, -320), (800, -600)]),
    (6, [(840, 1000), (838, 1024), (830, 1200), (800, 1400), (780, 1624)]),
    (7, [(200, 4), (200, -300), (205, -600)]),
    (7, [(200, 1020), (210, 1400), (230, 1624)]),
    (3, [(100, 20), (100, 0), (90, -200), (60, -380)]),
]


def outside_distance(x, z, size=P_SIZE):
    dx = max(-x, 0.0, x - size)
    dz = max(-z, 0.0, z - size)
    return math.hypot(dx, dz)


def proving_outer_height(x, z, lake_level):
    h = proving_height(x, z, lake_level)
    if h > 0.0:
        # Rolling hills that grow away from the map, highest to the west and north.
        rise = smoothstep(80, 500, outside_distance(x, z))
        swell = 0.5 + 0.5 * math.sin(x / 170.0) * math.cos(z / 210.0)
        lean = 1.0 - 0.6 * smoothstep(300, 900, x) * smoothstep(300, 900, z)
        h += 16.0 * rise * swell * lean
    return h


def make_proving_outer(lake_level):
    span = P_SIZE + 2 * P_OUTER_EXTENT
    n = span // P_OUTER_TEXEL + 1
    heights, paint = [], []
    lines = [road for _, road in P_OUTER_ROADS]
    for j in range(n):
        z = j * P_OUTER_TEXEL - P_OUTER_EXTENT
        for i in range(n):
            x = i * P_OUTER_TEXEL - P_OUTER_EXTENT
            h = proving_outer_height(x, z, lake_level)
            heights.append(max(0, min(65535, int(round((h - P_OUTER_LOW) / (P_OUTER_HIGH - P_OUTER_LOW) * 65535)))))
            road = min(line_near(x, z, r) for r in lines)
            village = any(math.hypot(x - vx, z - vz) < r for vx, vz, r in P_OUTER_VILLAGES)
            dry = h > 0.5
            woods = (x < 180 and z < 120) or math.sin(x / 97.0) + math.cos(z / 83.0) + 0.5 * math.sin((x + z) / 53.0) > 0.9
            fields = math.sin(x / 141.0) * math.cos(z / 121.0) > 0.15 and h < 22.0
            g_ch = 230 if dry and woods and not village and road > 8 else 0
            b_ch = 230 if dry and fields and not woods and not village and road > 5 else 0
            a_ch = 220 if dry and village else 0
            paint.append((0, g_ch, b_ch, a_ch))
    folder = os.path.join(DATA, "maps", "proving")
    write_grey16(os.path.join(folder, "outer_height.png"), n, n, heights)
    write_rgba(os.path.join(folder, "outer_paint.png"), n, n, paint)
    L = ["; Proving's outskirts: the real country beyond the map's edge. Made by tools/make_maps.py.",
         "[Outer]",
         key("Extent") + "%d  ; metres beyond each edge" % P_OUTER_EXTENT,
         key("HeightMin") + fmt(P_OUTER_LOW),
         key("HeightMax") + fmt(P_OUTER_HIGH),
         key("Heightmap") + "outer_height.png",
         key("Paint") + "outer_paint.png  ; green woods, blue fields, alpha built-up"]
    for width, road in P_OUTER_ROADS:
        L.append(key("Road") + "%d %s" % (width, pts(road)))
    with open(os.path.join(folder, "outer.ini"), "w", newline="\n") as out:
        out.write("\n".join(L) + "\n")


def bridge_over_river(road, span=22.0, deck=4.5, river=P_RIVER):
    """A Bridge span around the place where road crosses the river."""
    best, at = 1e9, (0, 0)
    for (ax, az), (bx, bz) in zip(road, road[1:]):
        for k in range(201):
            x, z = ax + (bx - ax) * k / 200, az + (bz - az) * k / 200
            d, _ = river_near(x, z, river)
            if d < best:
                best, at = d, (x, z)
    s = along(road, *at)
    return s - span, s + span, deck


def proving_lines(lake_level):
    L = []
    add = lambda k, v: L.append(key(k) + v)
    L.append("; Proving: the default map. Its pictures are in maps/proving/, made by tools/make_maps.py.")
    L.append("[Map Proving]")
    add("Name", "Proving Ground")
    add("Description", "A river valley running down to the sea, with the market town of Aldbury")
    add("Default", "yes  ; listed first: behind the menu, and the default skirmish map")
    add("Weather", "Fair")
    add("TownStyle", "Northern")
    add("Sun", "42 300  ; elevation, compass bearing (degrees)")
    add("Shore", "1.5 0.6 3 0.35  ; foam reach (m of depth), foam opacity, wet band (m), wet darkening")
    add("Seed", "1962")
    add("Size", "1024")
    add("Border", "yes")
    add("Teams", "1122  ; each start's team by default")
    add("Districts", "yes")
    add("Heightmap", "maps/proving/height.png")
    add("HeightMin", "-12")
    add("HeightMax", "36")
    add("Paint", "maps/proving/paint.png")
    add("Paint2", "maps/proving/paint2.png")
    add("Paint3", "maps/proving/paint3.png")
    add("Aerial", "maps/proving/aerial.png")
    add("AerialCover", "3")
    add("Picture", "maps/proving/picture.png")
    add("Outer", "maps/proving/outer.ini  ; the real country beyond the edge")
    for s in [(90, 470), (300, 270), (760, 700), (640, 900)]:
        add("Start", pts([s]))
    for c in [(120, 440, 30000), (330, 250, 30000), (730, 680, 30000), (610, 870, 30000), (512, 600, 35000),
              (420, 120, 1500), (560, 700, 1500)]:
        add("Cache", "%s %d" % (pts([c[:2]]), c[2]))
    add("Town", "250 760 140 150 Aldbury")
    add("Town", "450 230 80 100 Brookfield")
    add("Station", "200 300 100 Northgate")
    add("Station", "210 760 120 Aldbury Station delivery 200")
    roads = [
        ("RailDouble Concrete", P_ROADS["rail"], "rail"),
        ("RailElectric Stone", P_ROADS["quay"], None),
        ("Country Stone", P_ROADS["long"], None),
        ("Country Stone Fixed", P_ROADS["coast"], "coast"),
        ("Track Timber", P_ROADS["track"], "track"),
        ("Track Stone", P_ROADS["ford"], None),
        ("Country Steel", P_ROADS["steel"], "steel"),
        ("Street Stone Lights=Town", P_ROADS["street1"], None),
        ("Street Stone Lights=Lantern", P_ROADS["street2"], None),
        ("OneWay2 Stone", P_ROADS["oneway"], None),
        ("Dual2 Concrete Lights=Peitsche", P_ROADS["dual"], None),
        ("Roundabout Stone", P_ROADS["roundabout"], None),
    ]
    bridges = []
    for index, (words, points, bridge) in enumerate(roads):
        add("RoadPath", words + " " + pts(points))
        if bridge:
            a, b, deck = bridge_over_river(points, 24.0 if bridge != "steel" else 20.0,
                                           6.0 if bridge == "steel" else 4.5)
            level = " level" if bridge == "steel" else ""
            bridges.append("%d %s %s %s %s%s" % (index, fmt(a), fmt(b), fmt(deck), fmt(deck), level))
    for b in bridges:
        add("Bridge", b)
    add("Farm", "Hedge " + pts([(560, 30), (640, 30), (640, 130), (560, 130)]))
    add("Farm", "Fence " + pts([(690, 30), (820, 30), (820, 130), (690, 130)]))
    add("Farm", "Wall " + pts([(485, 830), (555, 830), (555, 1010), (485, 1010)]))
    add("Farm", "None " + pts([(20, 850), (120, 850), (120, 950), (20, 950)]))
    add("Area", "CarPark Edges=Hedge/Hedge/Fence/None Gate=3 GateWidth=5 Props=Few Without=Cars "
        + pts([(215, 730), (240, 730), (240, 750), (215, 750)]))
    add("Area", "FrontGarden Edges=Hedge/Fence/Hedge Gate=0 " + pts([(205, 682), (235, 682), (235, 690), (205, 690)]))
    add("Area", "BackGarden Edges=Fence Gate=-1 Props=Many Without=Swing/Greenhouse "
        + pts([(205, 660), (235, 660), (235, 678), (205, 678)]))
    add("Area", "Courtyard Edges=Wall Gate=1 GateWidth=4 Props=None " + pts([(270, 720), (290, 720), (290, 740), (270, 740)]))
    add("Boundary", "Hedge " + pts([(560, 135), (820, 135)]))
    add("Boundary", "Fence Height=1.5 " + pts([(485, 825), (555, 825)]))
    add("Boundary", "Wall " + pts([(230, 640), (270, 640), (270, 650)]))
    add("Boundary", "SeaWall Height=2 " + pts([(850, 925), (900, 925), (900, 1000)]))
    add("Boundary", "ChainLink Height=2.4 " + pts([(130, 540), (170, 540), (170, 580), (130, 580), (130, 540)]))
    add("River", "14 " + " ".join("%s %s %s" % (fmt(x), fmt(z), fmt(l)) for x, z, l in P_RIVER))
    add("Ambience", "AmbienceStream 318 161 80")
    add("Ambience", "AmbienceBirds 100 60 150")
    add("Ambience", "AmbienceWind 980 500 200")
    add("Lake", "%s %s %s" % (fmt(P_LAKE[0]), fmt(P_LAKE[1]), fmt(lake_level)))
    add("PowerLine", "Lattice " + pts([(30, 300), (30, 620), (120, 900), (400, 1010)]))
    add("Building", "CivChurch 225 800 90 tag Church")
    add("Building", "Farmhouse 665 70 0")
    add("Building", "Barn 670 110 90 0 0 1.2")
    add("Unit", "hostile T72B 600 260 180 tag Roadblock immobile")
    add("Unit", "0 PBR 880 500 90")
    add("Unit", "2 Burke 960 600 0")
    add("Structure", "hostile Pillbox 560 250 180 tag Bunker hp 1500")
    add("Structure", "0 SupplyDepot 150 560 0 nopower")
    # Road tiles on the town streets: the crossing of the two streets, and a straight piece south of it.
    add("Road", "RoadTileJunction 250 700 0")
    add("Road", "RoadTileStraight 250 675 0")
    for i, prop in enumerate(["CivVan", "CivWheelieBins", "RockSlab", "CivBarrier", "TreePine",
                              "TreeBirch", "CivParkingSign", "CivPlanter", "CivBench", "CivShopSign",
                              "CivCarHatch", "CivPoliceCar", "CivCarSaloon", "CowGraze", "TreeOak", "RockBoulder"]):
        x, z = [(845, 935), (180, 690), (110, 600), (140, 600), (40, 760), (40, 820), (235, 715), (240, 790),
                (235, 812), (265, 745), (380, 740), (150, 420), (243, 740), (600, 60), (60, 180), (30, 40)][i]
        add("Decor", "%s %s %s %d" % (prop, fmt(x), fmt(z), (i * 37) % 360))
    # One prop of every theme the props above leave out, clear of the open middle square, the
    # roads, the water and the starts' levelled bases.
    for prop, x, z, yaw in [("DockCrane", 825, 915, 90), ("IndustrialSilo", 165, 730, 0),
                            ("ArsenalShellStack", 175, 525, 30), ("BaseSandbags", 180, 560, 90),
                            ("AirbaseNatoHangar", 770, 280, 0), ("AirbaseSovRevetment", 780, 360, 180),
                            ("FlagPole", 178, 545, 0), ("ParkFountain", 340, 860, 0),
                            ("Gravestone", 230, 788, 180), ("WarMemorial", 262, 760, 0),
                            ("GoalPosts", 720, 240, 90), ("TankWreck", 165, 395, 140),
                            ("CivKiosk", 275, 712, 180), ("CivHayBales", 680, 90, 20)]:
        add("Decor", "%s %s %s %d" % (prop, fmt(x), fmt(z), yaw))
    return L


# ---------------------------------------------------------------------------
# Kessel: a duel map, 768 x 1024, built town (City lines) and sown fields
# ---------------------------------------------------------------------------

K_W, K_D = 768, 1024
K_RIVER = [(0, 500, 8), (300, 515, 6), (500, 525, 4.5), (768, 540, 3)]
K_ROAD = [(384, 20), (384, 1004)]
K_RAIL = [(680, 10), (680, 1014)]


def kessel_height(x, z):
    h = 10.0 + 3.0 * math.sin(x / 130.0) * math.cos(z / 170.0) + 4.0 * (abs(z - 520) / 520.0)
    d, level = river_near(x, z, K_RIVER)
    if d < 25:
        h = max(h, level + 0.8) if d > 8 else level - 1.6
    return h


def make_kessel():
    w, d = K_W // 2 + 1, K_D // 2 + 1
    lo, hi = 0.0, 20.0
    heights, paint = [], []
    for j in range(d):
        z = 2.0 * j
        for i in range(w):
            x = 2.0 * i
            h = kessel_height(x, z)
            heights.append(max(0, min(65535, int(round((h - lo) / (hi - lo) * 65535)))))
            road = min(line_near(x, z, K_ROAD), line_near(x, z, K_RAIL))
            woods = (x < 120 and (z < 300 or z > 760)) or (560 < x < 660 and 120 < z < 380)
            paint.append((255 if road < 4 else 0, 0, 230 if woods and road > 6 else 0, 0))
    folder = os.path.join(DATA, "maps", "kessel")
    os.makedirs(folder, exist_ok=True)
    write_grey16(os.path.join(folder, "height.png"), w, d, heights)
    write_rgba(os.path.join(folder, "paint.png"), w, d, paint)


def kessel_lines():
    L = []
    add = lambda k, v: L.append(key(k) + v)
    L.append("; Kessel: a duel across a river. Made by tools/make_maps.py.")
    L.append("[Map Kessel]")
    add("Name", "Kessel")
    add("Description", "Two bases either side of a river, a rail line and a built town")
    add("Weather", "Rain")
    add("TownStyle", "Eastern")
    add("Light", "Dusk")
    add("Sky", "Dusk")
    add("Seed", "4711")
    add("Size", "768 1024")
    add("Border", "yes")
    add("Teams", "12  ; each start's team by default")
    add("Districts", "no  ; only the Town zones and stations below are capture points")
    add("Heightmap", "maps/kessel/height.png")
    add("HeightMin", "0")
    add("HeightMax", "20")
    add("Paint", "maps/kessel/paint.png")
    add("Start", "384 100")
    add("Start", "384 930")
    # Small caches by the bases; further out one rich cache on each side of the river, each
    # nearer its own start, so neither seat's first expansion lands on the other's.
    for c in [(330, 130, 2000), (440, 140, 4000), (330, 900, 2000), (440, 890, 4000), (150, 420, 10000),
              (600, 610, 10000)]:
        add("Cache", "%s %d" % (pts([c[:2]]), c[2]))
    add("Town", "200 700 120 150 Kesseldorf")
    add("Town", "560 300 90 120 Oberau")
    add("Station", "680 520 120 Kessel Bahnhof delivery 150")
    add("RoadPath", "Country Steel " + pts(K_ROAD))
    add("RoadPath", "Rail Steel " + pts(K_RAIL))
    add("RoadPath", "Street Stone Lights=Lantern " + pts([(120, 700), (384, 700)]))
    a, b, deck = bridge_over_river(K_ROAD, 26.0, 5.0, K_RIVER)
    add("Bridge", "0 %s %s %s %s" % (fmt(a), fmt(b), fmt(deck), fmt(deck)))
    a, b, deck = bridge_over_river(K_RAIL, 26.0, 6.0, K_RIVER)
    add("Bridge", "1 %s %s %s %s level" % (fmt(a), fmt(b), fmt(deck), fmt(deck)))
    fields = [
        "Wheat 200 200 80 40 0",
        "Barley 260 300 70 40 15 40",
        "Rapeseed 520 200 90 50 90 120 3",
        "Pasture 200 880 100 60 0 10 1 150 840 260 920",
        "Plough 540 860 80 40 30 0 2",
        "Hay 540 960 60 30 0 200",
    ]
    for f in fields:
        add("Field", f)
    add("FieldShape", "0 160 180 240 180 250 220 160 225")
    add("Farm", "Hedge " + pts([(150, 150), (320, 150), (320, 350), (150, 350)]))
    plots = ["HouseDetached", "Terrace", "Flats", "Shops", "Offices", "Works", "Warehouse"]
    for i, plot in enumerate(plots):
        x, z = 150 + i * 30, 720
        add("City", "%s %d %d 12 10 0 6 %s %d %d%s" % (plot, x, z, "3" if i % 2 == 0 else "0", 10 * i, 200 - 10 * i,
                                                     " style %d" % i if i else ""))
        extra = ["Garden=Lawn Front=Hedge Props=Few", "Parking=Yes Left=Wall", "Garden=Trees Back=Fence Without=Shed/Bins",
                 "Parking=No Right=None", "Props=Many", "Front=Wall Back=Wall", "Garden=None"][i]
        add("Lot", "%d %d %s" % (x, z, extra))
    add("River", "16 " + " ".join("%s %s %s" % (fmt(x), fmt(z), fmt(l)) for x, z, l in K_RIVER))
    add("PowerLine", "WoodPole " + pts([(100, 600), (100, 800), (150, 980)]))
    add("Ambience", "AmbienceStream 384 520 90")
    add("Unit", "0 T72B 384 160 0")
    add("Unit", "1 M1A2 384 870 180")
    return L


# ---------------------------------------------------------------------------
# Hamlet: a crossroads on dry ground between two low hills, 512 m
# ---------------------------------------------------------------------------

H_SIZE = 512
H_HILLS = [(150.0, 370.0, 13.0, 95.0), (370.0, 150.0, 11.0, 85.0)]  # x, z, height, radius
H_ROADS = [[(10, 256), (256, 256), (500, 256)], [(256, 10), (256, 256), (256, 500)]]


def hamlet_height(x, z):
    # A gentle dale a few metres above the sea, falling toward the rim, with two
    # rounded hills off the roads; the crossroads and the starts stay dry.
    h = 4.0 + 1.2 * math.sin(x / 90.0) * math.cos(z / 110.0)
    for hx, hz, top, radius in H_HILLS:
        d = math.hypot(x - hx, z - hz) / radius
        if d < 1.0:
            h += top * (0.5 + 0.5 * math.cos(math.pi * d))
    edge = min(x, z, H_SIZE - x, H_SIZE - z)
    if edge < 6.0:
        h -= (6.0 - edge) * 0.4
    return h


def make_hamlet():
    n = H_SIZE // 2 + 1
    lo, hi = 0.0, 20.0
    heights, paint = [], []
    for j in range(n):
        for i in range(n):
            x, z = 2.0 * i, 2.0 * j
            h = hamlet_height(x, z)
            heights.append(max(0, min(65535, int(round((h - lo) / (hi - lo) * 65535)))))
            road = min(line_near(x, z, H_ROADS[0]), line_near(x, z, H_ROADS[1]))
            # Woods crown both hills; the roads keep their verges clear.
            woods = any(math.hypot(x - hx, z - hz) < 0.55 * radius for hx, hz, _, radius in H_HILLS)
            paint.append((255 if road < 4 else 0, 0, 230 if woods and road > 6 else 0, 0))
    folder = os.path.join(DATA, "maps", "hamlet")
    os.makedirs(folder, exist_ok=True)
    write_grey16(os.path.join(folder, "height.png"), n, n, heights)
    write_rgba(os.path.join(folder, "paint.png"), n, n, paint)


def hamlet_lines():
    L = []
    add = lambda k, v: L.append(key(k) + v)
    L.append("; Hamlet: a small skirmish map for two. Made by tools/make_maps.py.")
    L.append("[Map Hamlet]")
    add("Name", "Hamlet")
    add("Description", "A crossroads hamlet between two low hills")
    add("Weather", "Fair")
    add("Seed", "2024")
    add("Size", "512")
    add("Border", "yes")
    add("Heightmap", "maps/hamlet/height.png")
    add("HeightMin", "0")
    add("HeightMax", "20")
    add("Paint", "maps/hamlet/paint.png")
    add("Start", "90 90")
    add("Start", "420 420")
    for c in [(130, 90, 3000), (380, 420, 3000), (256, 256, 10000)]:
        add("Cache", "%s %d" % (pts([c[:2]]), c[2]))
    add("Town", "256 256 70 100 Hamlet")
    add("RoadPath", "Country Stone " + pts(H_ROADS[0]))
    add("RoadPath", "Track Stone " + pts(H_ROADS[1]))
    add("Decor", "TreeOak 200 300 0")
    return L


def main():
    lake_level = make_proving()
    make_proving_outer(lake_level)
    make_kessel()
    make_hamlet()
    sandbox = [
        "; Sandbox: the smallest map, hidden from the map lists; no pictures and no starts.",
        "[Map Sandbox]",
        key("Name") + "Sandbox",
        key("Hidden") + "yes  ; work in progress: not in the game's map lists",
        key("Weather") + "Snow",
        key("Light") + "Dusk",
        key("Seed") + "7",
        key("Size") + "256",
        key("Border") + "no",
        key("Players") + "2",
        key("Town") + "128 128 40 80 Sandbury",
    ]
    with open(os.path.join(DATA, "maps.ini"), "w", newline="\n") as out:
        out.write("; maps.ini: the game's maps that have no folder of their own.\n")
        out.write("; Written by tools/make_maps.py; Proving comes first and is the default map.\n\n")
        out.write("\n".join(proving_lines(lake_level)) + "\n\n" + "\n".join(sandbox) + "\n")
    for name, lines in (("kessel", kessel_lines()), ("hamlet", hamlet_lines())):
        folder = os.path.join(DATA, "maps", name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "map.ini"), "w", newline="\n") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

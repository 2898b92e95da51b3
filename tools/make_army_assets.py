#!/usr/bin/env python3
"""Makes the army's placeholder assets: the Ogg Vorbis sounds under data/sounds/
(synthesised with sox, encoded with oggenc from vorbis-tools) and the army's
glTF models under data/models/: the M1A2 with its textures, the rifleman, the
gunship, the jet, the supply truck, the supply cache, the radar station and
the oak with its variant and far model. The outputs are committed; run this
again only to change them. The sounds need sox and oggenc (apt-get install sox
vorbis-tools); the models need nothing but Python.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ROOT, "data", "sounds")
MODELS = os.path.join(ROOT, "data", "models")
RATE = "22050"

# name -> list of sox synthesis steps; several steps are joined end to end.
SOUND_RECIPES = {
    "error": [["synth", "0.12", "square", "330", "vol", "0.3"], ["synth", "0.2", "square", "220", "vol", "0.3",
                                                                  "fade", "0", "0.2", "0.05"]],
    "ready": [["synth", "0.15", "sine", "880", "vol", "0.5"], ["synth", "0.35", "sine", "1320", "vol", "0.5",
                                                                "fade", "0", "0.35", "0.3"]],
    "explosion_small": [["synth", "0.8", "brownnoise", "vol", "0.6", "lowpass", "900", "fade", "0", "0.8", "0.7"]],
    "explosion_big": [["synth", "1.6", "brownnoise", "lowpass", "400", "fade", "0", "1.6", "1.4", "vol", "0.8"]],
    "cannon": [["synth", "0.6", "brownnoise", "vol", "0.6", "lowpass", "1200", "fade", "0", "0.6", "0.55"]],
    "mg": [["synth", "0.05", "whitenoise", "lowpass", "3000", "fade", "0", "0.05", "0.04", "pad", "0", "0.04",
            "repeat", "5"]],
    "rocket": [["synth", "0.9", "pinknoise", "highpass", "400", "fade", "0.05", "0.9", "0.6", "vol", "0.7"]],
    "impact": [["synth", "0.35", "brownnoise", "vol", "0.6", "lowpass", "1500", "fade", "0", "0.35", "0.32"]],
    "engine": [["synth", "2", "sawtooth", "55", "lowpass", "500", "tremolo", "9", "40", "vol", "0.6"]],
    "siren": [["synth", "1.5", "sine", "600-1100", "vol", "0.5"], ["synth", "1.5", "sine", "1100-600", "vol", "0.5"]],
    "cow": [["synth", "1.2", "sawtooth", "150-105", "vol", "0.6", "lowpass", "700", "tremolo", "5", "30",
             "fade", "0.1", "1.2", "0.4"]],
    "stream": [["synth", "4", "pinknoise", "highpass", "700", "lowpass", "4000", "tremolo", "0.7", "25",
                "vol", "0.4"]],
    "birds": [["synth", "0.09", "sine", "3000-4400", "vol", "0.3", "pad", "0", "0.35", "repeat", "7"]],
    "wind": [["synth", "5", "brownnoise", "lowpass", "450", "tremolo", "0.2", "60", "vol", "0.6"]],
    "waterfall": [["synth", "4", "whitenoise", "lowpass", "2200", "vol", "0.5"]],
    "announce_info": [["synth", "0.18", "sine", "660", "vol", "0.4"], ["synth", "0.3", "sine", "990", "vol", "0.4",
                                                                        "fade", "0", "0.3", "0.2"]],
    "announce_alert": [["synth", "0.18", "square", "880", "vol", "0.25"], ["synth", "0.18", "square", "660",
                                                                            "vol", "0.25"],
                       ["synth", "0.3", "square", "440", "vol", "0.25", "fade", "0", "0.3", "0.2"]],
    "response_select": [["synth", "0.2", "square", "420-560", "lowpass", "1500", "vol", "0.3",
                         "fade", "0", "0.2", "0.05"]],
    "response_move": [["synth", "0.25", "square", "500-380", "lowpass", "1500", "vol", "0.3",
                       "fade", "0", "0.25", "0.05"]],
    "response_attack": [["synth", "0.12", "square", "600", "lowpass", "1800", "vol", "0.3"],
                        ["synth", "0.15", "square", "750", "lowpass", "1800", "vol", "0.3",
                         "fade", "0", "0.15", "0.05"]],
}

# Menu music: four chords of five seconds each, played on mixed sine voices.
MUSIC_CHORDS = [["110", "165", "220", "277"], ["98", "147", "196", "247"],
                ["87", "131", "175", "220"], ["98", "147", "196", "294"]]


def sox(args):
    subprocess.run(["sox"] + args, check=True)


def render(steps, out_wav, work):
    parts = []
    for i, step in enumerate(steps):
        part = os.path.join(work, "part%d.wav" % i)
        sox(["-n", "-r", RATE, "-c", "1", "-b", "16", part] + step)
        parts.append(part)
    if len(parts) == 1:
        shutil.copy(parts[0], out_wav)
    else:
        sox(parts + [out_wav])


def encode(wav, ogg, quality="0"):
    subprocess.run(["oggenc", "-Q", "-q", quality, "--resample", RATE, "-o", ogg, wav], check=True)


def make_sounds():
    os.makedirs(SOUNDS, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, steps in sorted(SOUND_RECIPES.items()):
            wav = os.path.join(work, name + ".wav")
            render(steps, wav, work)
            encode(wav, os.path.join(SOUNDS, name + ".ogg"))
        chords = []
        for i, chord in enumerate(MUSIC_CHORDS):
            part = os.path.join(work, "chord%d.wav" % i)
            sox(["-n", "-r", RATE, "-c", str(len(chord)), "-b", "16", part, "synth", "5"] +
                sum([["sine", f] for f in chord], []) + ["remix", "-", "vol", "0.5", "fade", "0.3", "5", "0.6"])
            chords.append(part)
        music = os.path.join(work, "menu_music.wav")
        sox(chords + [music, "fade", "1", "20", "2"])
        encode(music, os.path.join(SOUNDS, "menu_music.ogg"), "-1")
        # One WAVE file: sounds of other extensions are read through SDL.
        sox(["-n", "-r", RATE, "-c", "1", "-b", "16", os.path.join(SOUNDS, "click.wav"),
             "synth", "0.03", "square", "2000", "vol", "0.3", "fade", "0", "0.03", "0.02"])


# ---------------------------------------------------------------------------
# PNG and GLB writers
# ---------------------------------------------------------------------------

def png_bytes(width, height, pixel, alpha=False):
    """PNG data of 8-bit RGB (or RGBA with alpha) pixels."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def png(path, width, height, pixel):
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, pixel))


def box(size, centre=(0, 0, 0)):
    """A box around centre in its node's space: 24 vertices with face normals and uvs, 36 indices."""
    sx, sy, sz = (s / 2.0 for s in size)
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    pos, nor, uv, idx = [], [], [], []
    for n, u, v in faces:
        base = len(pos)
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [n[i] + cu * u[i] + cv * v[i] for i in range(3)]
            pos.append((p[0] * sx + centre[0], p[1] * sy + centre[1], p[2] * sz + centre[2]))
            nor.append(n)
            uv.append(((cu + 1) / 2.0, (1 - cv) / 2.0))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


def cylinder(radius, length, axis="y", sides=12, centre=(0, 0, 0)):
    """A closed cylinder along the x or y axis around centre: sides with smooth normals, two caps."""
    import math
    def place(a, r_u, r_v):  # along-axis a, the two radial components
        if axis == "x":
            return (a, r_u, r_v)
        return (r_u, a, r_v)
    pos, nor, uv, idx = [], [], [], []
    half = length / 2.0
    for i in range(sides + 1):
        t = 2 * math.pi * i / sides
        cu, cv = math.cos(t), math.sin(t)
        for a in (-half, half):
            p = place(a, radius * cu, radius * cv)
            pos.append(tuple(p[k] + centre[k] for k in range(3)))
            nor.append(place(0.0, cu, cv))
            uv.append((i / sides, 0.0 if a < 0 else 1.0))
    for i in range(sides):
        a0, a1, b0, b1 = 2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3
        idx += [a0, b0, b1, a0, b1, a1]
    for a, sign in ((-half, -1.0), (half, 1.0)):
        middle = len(pos)
        pos.append(tuple(place(a, 0.0, 0.0)[k] + centre[k] for k in range(3)))
        nor.append(place(sign, 0.0, 0.0))
        uv.append((0.5, 0.5))
        for i in range(sides + 1):
            t = 2 * math.pi * i / sides
            p = place(a, radius * math.cos(t), radius * math.sin(t))
            pos.append(tuple(p[k] + centre[k] for k in range(3)))
            nor.append(place(sign, 0.0, 0.0))
            uv.append((0.5 + 0.5 * math.cos(t), 0.5 + 0.5 * math.sin(t)))
        for i in range(sides):
            if sign > 0:
                idx += [middle, middle + 1 + i, middle + 2 + i]
            else:
                idx += [middle, middle + 2 + i, middle + 1 + i]
    return pos, nor, uv, idx


def cards(width, height, count, centre=(0, 0, 0)):
    """Upright leaf cards crossed about the vertical axis, both faces, uv over the whole card."""
    import math
    pos, nor, uv, idx = [], [], [], []
    for k in range(count):
        t = math.pi * k / count
        ax, az = math.cos(t), math.sin(t)
        for side in (1.0, -1.0):
            base = len(pos)
            nx, nz = -az * side, ax * side
            for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                pos.append((centre[0] + cu * ax * width / 2, centre[1] + cv * height / 2,
                            centre[2] + cu * az * width / 2))
                nor.append((nx, 0.3, nz))
                uv.append(((cu + 1) / 2.0, (1 - cv) / 2.0))
            idx += ([base, base + 1, base + 2, base, base + 2, base + 3] if side > 0 else
                    [base, base + 2, base + 1, base, base + 3, base + 2])
    return pos, nor, uv, idx


def merge(*parts):
    pos, nor, uv, idx = [], [], [], []
    for p, n, t, i in parts:
        base = len(pos)
        pos += p
        nor += n
        uv += t
        idx += [base + j for j in i]
    return pos, nor, uv, idx


def write_glb(path, nodes, materials, images=(), image_uris=()):
    """nodes: (name, parent index or None, translation, mesh or None, material index); a node's mesh is
    (positions, normals, uvs, indices) in its own space. images: PNG bytes embedded in the binary chunk;
    image_uris: external image files. Textures are the images in that order."""
    binary = bytearray()
    accessors, views, meshes, gltf_nodes = [], [], [], []

    def add_view(data, target=None):
        while len(binary) % 4:
            binary.append(0)
        view = {"buffer": 0, "byteOffset": len(binary), "byteLength": len(data)}
        if target:
            view["target"] = target
        views.append(view)
        binary.extend(data)
        return len(views) - 1

    for name, parent, at, mesh, material in nodes:
        node = {"name": name, "translation": list(at)}
        if mesh is not None:
            pos, nor, uv, idx = mesh
            first = len(accessors)
            view = add_view(b"".join(struct.pack("<3f", *p) for p in pos), 34962)
            accessors.append({"bufferView": view, "componentType": 5126, "count": len(pos), "type": "VEC3",
                              "min": [min(p[i] for p in pos) for i in range(3)],
                              "max": [max(p[i] for p in pos) for i in range(3)]})
            view = add_view(b"".join(struct.pack("<3f", *n) for n in nor), 34962)
            accessors.append({"bufferView": view, "componentType": 5126, "count": len(nor), "type": "VEC3"})
            view = add_view(b"".join(struct.pack("<2f", *t) for t in uv), 34962)
            accessors.append({"bufferView": view, "componentType": 5126, "count": len(uv), "type": "VEC2"})
            view = add_view(b"".join(struct.pack("<H", i) for i in idx), 34963)
            accessors.append({"bufferView": view, "componentType": 5123, "count": len(idx), "type": "SCALAR"})
            meshes.append({"name": name, "primitives": [{
                "attributes": {"POSITION": first, "NORMAL": first + 1, "TEXCOORD_0": first + 2},
                "indices": first + 3, "material": material}]})
            node["mesh"] = len(meshes) - 1
        gltf_nodes.append(node)
    roots = []
    for i, (_, parent, _, _, _) in enumerate(nodes):
        if parent is None:
            roots.append(i)
        else:
            gltf_nodes[parent].setdefault("children", []).append(i)

    gltf_images = [{"bufferView": add_view(data), "mimeType": "image/png"} for data in images]
    gltf_images += [{"uri": uri} for uri in image_uris]
    doc = {
        "asset": {"version": "2.0", "generator": "make_army_assets.py"},
        "scene": 0,
        "scenes": [{"nodes": roots}],
        "nodes": gltf_nodes,
        "meshes": meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": 0}],
    }
    if gltf_images:
        doc["images"] = gltf_images
        doc["textures"] = [{"source": i, "sampler": 0} for i in range(len(gltf_images))]
        doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
    binary.extend(b"\x00" * (-len(binary) % 4))
    doc["buffers"][0]["byteLength"] = len(binary)
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(text), b"JSON") + text)
        f.write(struct.pack("<I4s", len(binary), b"BIN\x00") + bytes(binary))


def colour(hex_rgb, alpha=1.0):
    """A display colour "#rrggbb" as a linear glTF factor."""
    return [round((int(hex_rgb[i:i + 2], 16) / 255.0) ** 2.2, 4) for i in (1, 3, 5)] + [alpha]


def material(name, hex_rgb, roughness=0.8, metallic=0.0, **extra):
    m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": colour(hex_rgb), "metallicFactor": metallic,
                                                 "roughnessFactor": roughness}}
    m.update(extra)
    return m


# ---------------------------------------------------------------------------
# Models
# ---------------------------------------------------------------------------

def make_m1a2():
    # Base colour, normal and ARM companions share the base's extension.
    png(os.path.join(MODELS, "m1a2.png"), 16, 16,
        lambda x, y: (150, 140, 100) if (x // 4 + y // 4) % 2 else (135, 128, 92))
    png(os.path.join(MODELS, "m1a2_nor.png"), 16, 16, lambda x, y: (128, 128, 255))
    png(os.path.join(MODELS, "m1a2_arm.png"), 16, 16, lambda x, y: (255, 200, 0))
    png(os.path.join(MODELS, "m1a2_card.png"), 200, 125,
        lambda x, y: (60, 70, 50) if y < 80 else (110, 100, 70) if abs(x - 100) < 60 else (90, 110, 60))
    nodes = [
        ("hull", None, (0, 0.9, 0), box((3.6, 1.0, 7.8)), 0),
        ("turret", 0, (0, 0.85, -0.3), box((3.0, 0.8, 3.6)), 1),
        ("gun", 1, (0, 0.1, 3.2), box((0.25, 0.25, 4.0)), 0),
        ("track_l", 0, (-1.75, -0.35, 0), box((0.7, 0.9, 8.0)), 0),
        ("track_r", 0, (1.75, -0.35, 0), box((0.7, 0.9, 8.0)), 0),
        ("glow_lamp", 1, (1.2, 0.45, -1.6), box((0.2, 0.15, 0.2)), 2),
    ]
    materials = [
        {"name": "hull", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0.2,
                                                  "roughnessFactor": 0.8}},
        {"name": "team_paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.1,
                                                        "roughnessFactor": 0.7}},
        {"name": "glow_lamp", "emissiveFactor": [1.0, 0.9, 0.6],
         "pbrMetallicRoughness": {"baseColorFactor": [1, 0.95, 0.8, 1]}},
    ]
    write_glb(os.path.join(MODELS, "m1a2.glb"), nodes, materials, image_uris=["m1a2.png"])


def make_rifleman():
    # The skeleton the posing knows: hips, legs and shins; the torso turns as the turret, the rifle is the gun.
    nodes = [
        ("hips", None, (0, 0.95, 0), box((0.34, 0.18, 0.22)), 0),
        ("leg_l", 0, (-0.1, -0.05, 0), box((0.15, 0.45, 0.17), (0, -0.22, 0)), 0),
        ("shin_l", 1, (0, -0.45, 0), box((0.14, 0.45, 0.16), (0, -0.22, 0.02)), 0),
        ("leg_r", 0, (0.1, -0.05, 0), box((0.15, 0.45, 0.17), (0, -0.22, 0)), 0),
        ("shin_r", 3, (0, -0.45, 0), box((0.14, 0.45, 0.16), (0, -0.22, 0.02)), 0),
        ("turret", 0, (0, 0.1, 0), box((0.48, 0.6, 0.28), (0, 0.3, 0)), 0),
        ("head", 5, (0, 0.72, 0), box((0.22, 0.24, 0.22)), 1),
        ("helmet", 6, (0, 0.14, 0), box((0.3, 0.1, 0.3)), 2),
        ("gun", 5, (0.18, 0.35, 0.2), box((0.07, 0.08, 0.9), (0, 0, 0.3)), 3),
    ]
    materials = [material("uniform", "#4a5a32"), material("skin", "#c8a080"),
                 material("team_helmet", "#ffffff"), material("rifle", "#1e1f20", 0.5, 0.6)]
    write_glb(os.path.join(MODELS, "rifleman.glb"), nodes, materials)


def make_gunship():
    nodes = [
        ("hull", None, (0, 1.6, 0.5), box((2.2, 1.8, 5.0)), 0),
        ("boom", 0, (0, 0.3, -4.5), box((0.4, 0.5, 6.0)), 0),
        ("fin", 1, (0, 0.7, -2.3), box((0.15, 1.4, 0.9)), 1),
        ("canopy", 0, (0, -0.4, 2.1), box((1.6, 0.8, 0.8)), 2),
        ("skids", 0, (0, -1.3, -0.1), merge(box((0.1, 0.1, 3.0), (-1.2, 0, 0)), box((0.1, 0.1, 3.0), (1.2, 0, 0))), 3),
        ("rotor", 0, (0, 1.15, 0), merge(box((13.0, 0.08, 0.4)), box((0.4, 0.08, 13.0)), cylinder(0.3, 0.3)), 3),
        ("tailrotor", 1, (0.3, 0.8, -2.6), merge(box((0.06, 1.8, 0.25)), box((0.06, 0.25, 1.8))), 3),
        ("cargo", 0, (0, -0.9, 0), box((1.6, 0.8, 2.0)), 4),
    ]
    materials = [material("hull", "#4a5a32"), material("team_fin", "#ffffff"), material("canopy", "#6fa0c0", 0.2),
                 material("metal", "#222222", 0.5, 0.5), material("load", "#a89a6a")]
    write_glb(os.path.join(MODELS, "gunship.glb"), nodes, materials)


def make_striker():
    nodes = [
        ("fuselage", None, (0, 1.5, 0), merge(box((1.4, 1.3, 16.0)), box((1.0, 0.8, 2.0), (0, 0, 9.0))), 0),
        ("wings", 0, (0, -0.1, -1.0), box((9.5, 0.15, 4.0)), 1),
        ("tail", 0, (0, 0.0, -6.8), merge(box((4.6, 0.12, 1.8)), box((0.15, 2.2, 1.8), (0, 1.1, 0))), 1),
        ("canopy", 0, (0, 0.7, 4.0), box((0.8, 0.6, 2.2)), 2),
        ("glow_exhaust", 0, (0, 0, -8.0), cylinder(0.45, 0.4, "x"), 3),
        ("gear", 0, (0, -1.0, 0), merge(box((0.15, 1.0, 0.15), (0, 0, 5.0)), box((0.15, 1.0, 0.15), (-1.5, 0, -1.0)),
                                        box((0.15, 1.0, 0.15), (1.5, 0, -1.0))), 4),
    ]
    materials = [material("fuselage", "#6b6f58"), material("team_wings", "#ffffff"),
                 material("canopy", "#6fa0c0", 0.2), material("glow_exhaust", "#ffb060"),
                 material("gear", "#2e3424", 0.5, 0.5)]
    write_glb(os.path.join(MODELS, "striker.glb"), nodes, materials)


def make_supply_truck():
    # Front wheels steer; all four fold into the chassis and roll on the GPU.
    nodes = [
        ("chassis", None, (0, 1.2, 0), box((2.5, 1.0, 6.5)), 0),
        ("cab", 0, (0, 1.0, 2.1), box((2.3, 1.2, 1.6)), 1),
        ("bed", 0, (0, 1.2, -0.9), box((2.4, 1.8, 3.8)), 2),
    ]
    for name, x, z in (("steer_fl", -1.25, 2.15), ("steer_fr", 1.25, 2.15),
                       ("wheel_rl", -1.25, -2.15), ("wheel_rr", 1.25, -2.15)):
        nodes.append((name, 0, (x, -0.75, z), cylinder(0.45, 0.35, "x"), 3))
    materials = [material("chassis", "#4a5a32"), material("team_cab", "#ffffff"), material("cover", "#a89a6a"),
                 material("tyre", "#1e1f20", 0.9)]
    write_glb(os.path.join(MODELS, "supply_truck.glb"), nodes, materials)


def make_supply_cache():
    # A pad and 18 crates, stock01..stock18: two checkered layers of nine that empty as the pile does.
    nodes = [("pad", None, (0, 0.05, 0), box((6.4, 0.2, 6.4)), 0)]
    for i in range(18):
        c, layer = i % 9, i // 9
        at = (((c % 3) - 1) * 2.0, layer * 1.6 + 0.9, ((c // 3) - 1) * 2.0)
        nodes.append(("stock%02d" % (i + 1), 0, at, box((1.7, 1.5, 1.7)), 1 + (layer + c) % 2))
    materials = [material("pad", "#73664f"), material("crate", "#7a5c33"), material("crate_light", "#8c6b3d")]
    write_glb(os.path.join(MODELS, "supply_cache.glb"), nodes, materials)


def make_radar_station():
    # Every animation kind on one model, with lit and glass materials.
    nodes = [
        ("base", None, (0, 2.0, 0), box((8.0, 4.0, 8.0)), 0),
        ("roof", 0, (0, 2.15, 0), box((8.4, 0.3, 8.4)), 1),
        ("mast", 1, (0, 0.15, 0), box((0.8, 6.0, 0.8), (0, 3.0, 0)), 2),
        ("dish", 2, (0, 6.0, 0), merge(cylinder(2.5, 0.3, "x", 16, (0.0, 0.0, 0.6)), box((0.3, 0.3, 0.8))), 3),
        ("beacon", 2, (0, 6.6, 0), box((0.3, 0.3, 0.3)), 4),
        ("door", 0, (-1.0, -1.0, 4.05), box((2.0, 2.0, 0.1), (1.0, 0, 0)), 1),
        ("arm", 0, (4.1, 1.0, 0), box((0.3, 0.3, 3.0), (0.15, 0, 1.5)), 2),
        ("hatch", 1, (2.0, 0.2, -2.0), box((1.2, 0.1, 1.2), (0.6, 0, 0)), 2),
        ("windows", 0, (0, 0.6, 4.02), box((5.0, 0.8, 0.05)), 5),
        ("lamps", 0, (-3.0, 1.2, 4.05), box((0.4, 0.4, 0.1)), 6),
        ("shop", 0, (2.5, -1.2, 4.03), box((2.0, 1.2, 0.05)), 7),
    ]
    materials = [material("concrete", "#9c9a92"), material("team_trim", "#ffffff"), material("steel", "#7a7d80", 0.5, 0.6),
                 material("dish", "#e0e0e0", 0.4), material("glow_beacon", "#ff3020"),
                 material("glasswindow_front", "#8fb0c8", 0.1), material("lit_lamp", "#fff0c0"),
                 material("glassshop_front", "#a0c0d0", 0.1)]
    write_glb(os.path.join(MODELS, "radar_station.glb"), nodes, materials)


def leaves_png():
    """Leaf clusters with holes: alpha 0 between them, for a cut-out material."""
    import math
    def pixel(x, y):
        u, v = x / 31.0 - 0.5, y / 31.0 - 0.5
        d = math.hypot(u, v)
        blob = (math.sin(x * 0.9) + math.cos(y * 1.1) + math.sin((x + y) * 0.5)) > -0.6
        inside = d < 0.48 and blob
        shade = 70 + (x * 7 + y * 13) % 40
        return (shade - 30, shade + 20, shade - 40, 255 if inside else 0)
    return png_bytes(32, 32, pixel, alpha=True)


def make_oak():
    leaves = leaves_png()
    mats = [material("bark", "#5b4330", 0.9),
            {"name": "cutout_leaves", "alphaMode": "MASK", "alphaCutoff": 0.5, "doubleSided": True,
             "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "baseColorFactor": colour("#6a8a3a"),
                                      "metallicFactor": 0.0, "roughnessFactor": 0.9}}]
    # The main oak, a broader variant, and the far model of one card pair over a bare trunk.
    for name, trunk, crown, count in (("tree_oak.glb", (0.35, 3.2), (6.5, 4.2, 5.4), 3),
                                      ("tree_oak_b.glb", (0.4, 2.6), (7.5, 3.6, 4.8), 4)):
        r, h = trunk
        width, height, y = crown
        nodes = [("trunk", None, (0, 0, 0), cylinder(r, h, "y", 8, (0, h / 2, 0)), 0),
                 ("crown", 0, (0, y, 0), merge(cards(width, height, count), cards(width * 0.7, height * 0.7, count,
                                                                                 (0.6, height * 0.35, -0.4))), 1)]
        write_glb(os.path.join(MODELS, name), nodes, mats, images=[leaves])
    nodes = [("trunk", None, (0, 0, 0), box((0.6, 3.2, 0.6), (0, 1.6, 0)), 0),
             ("crown", 0, (0, 5.4, 0), cards(6.5, 4.2, 2), 1)]
    write_glb(os.path.join(MODELS, "tree_oak_far.glb"), nodes, mats, images=[leaves])


def make_models():
    os.makedirs(MODELS, exist_ok=True)
    make_m1a2()
    make_rifleman()
    make_gunship()
    make_striker()
    make_supply_truck()
    make_supply_cache()
    make_radar_station()
    make_oak()


if __name__ == "__main__":
    what = sys.argv[1:] or ["sounds", "models"]
    if "sounds" in what:
        make_sounds()
    if "models" in what:
        make_models()

#!/usr/bin/env python3
"""Makes the army's placeholder assets: the Ogg Vorbis sounds under data/sounds/
(synthesised with sox, encoded with oggenc from vorbis-tools) and the M1A2 glTF
model with its textures under data/models/. The outputs are committed; run this
again only to change them. Needs: sox, oggenc (apt-get install sox vorbis-tools).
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

def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def box(size):
    """A box centred on its node: 24 vertices with face normals and uvs, 36 indices."""
    sx, sy, sz = (s / 2.0 for s in size)
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    pos, nor, uv, idx = [], [], [], []
    for n, u, v in faces:
        base = len(pos)
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [n[i] + cu * u[i] + cv * v[i] for i in range(3)]
            pos.append((p[0] * sx, p[1] * sy, p[2] * sz))
            nor.append(n)
            uv.append(((cu + 1) / 2.0, (1 - cv) / 2.0))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


def make_m1a2():
    os.makedirs(MODELS, exist_ok=True)
    # Base colour, normal and ARM companions share the base's extension.
    png(os.path.join(MODELS, "m1a2.png"), 16, 16,
        lambda x, y: (150, 140, 100) if (x // 4 + y // 4) % 2 else (135, 128, 92))
    png(os.path.join(MODELS, "m1a2_nor.png"), 16, 16, lambda x, y: (128, 128, 255))
    png(os.path.join(MODELS, "m1a2_arm.png"), 16, 16, lambda x, y: (255, 200, 0))
    png(os.path.join(MODELS, "m1a2_card.png"), 200, 125,
        lambda x, y: (60, 70, 50) if y < 80 else (110, 100, 70) if abs(x - 100) < 60 else (90, 110, 60))

    # name, parent index, translation, box size, material
    nodes = [
        ("hull", None, (0, 0.9, 0), (3.6, 1.0, 7.8), 0),
        ("turret", 0, (0, 0.85, -0.3), (3.0, 0.8, 3.6), 1),
        ("gun", 1, (0, 0.1, 3.2), (0.25, 0.25, 4.0), 0),
        ("track_l", 0, (-1.75, -0.35, 0), (0.7, 0.9, 8.0), 0),
        ("track_r", 0, (1.75, -0.35, 0), (0.7, 0.9, 8.0), 0),
        ("glow_lamp", 1, (1.2, 0.45, -1.6), (0.2, 0.15, 0.2), 2),
    ]
    binary = bytearray()
    accessors, views, meshes, gltf_nodes = [], [], [], []

    def add_view(data, target):
        while len(binary) % 4:
            binary.append(0)
        views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(data), "target": target})
        binary.extend(data)
        return len(views) - 1

    for name, parent, at, size, material in nodes:
        pos, nor, uv, idx = box(size)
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
        gltf_nodes.append({"name": name, "mesh": len(meshes) - 1, "translation": list(at)})
    for i, (_, parent, _, _, _) in enumerate(nodes):
        if parent is not None:
            gltf_nodes[parent].setdefault("children", []).append(i)

    doc = {
        "asset": {"version": "2.0", "generator": "make_army_assets.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": gltf_nodes,
        "meshes": meshes,
        "materials": [
            {"name": "hull", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0.2,
                                                      "roughnessFactor": 0.8}},
            {"name": "team_paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.1,
                                                            "roughnessFactor": 0.7}},
            {"name": "glow_lamp", "emissiveFactor": [1.0, 0.9, 0.6],
             "pbrMetallicRoughness": {"baseColorFactor": [1, 0.95, 0.8, 1]}},
        ],
        "textures": [{"source": 0, "sampler": 0}],
        "samplers": [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}],
        "images": [{"uri": "m1a2.png"}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(binary)}],
    }
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary.extend(b"\x00" * (-len(binary) % 4))
    total = 12 + 8 + len(text) + 8 + len(binary)
    with open(os.path.join(MODELS, "m1a2.glb"), "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(text), b"JSON") + text)
        f.write(struct.pack("<I4s", len(binary), b"BIN\x00") + bytes(binary))


if __name__ == "__main__":
    what = sys.argv[1:] or ["sounds", "models"]
    if "sounds" in what:
        make_sounds()
    if "models" in what:
        make_m1a2()

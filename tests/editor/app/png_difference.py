#!/usr/bin/env python3
"""Prints the bounding box of the pixels in which two PNG files of the same size
differ, as "x0 y0 x1 y1" (inclusive), or "none". Grey or colour, 8 or 16 bits.
A first file that does not exist counts as all zeros (a map saves no picture of
a paint layer it does not have)."""
import os
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    step = channels * depth // 8
    stride = width * step
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, step, rows


def main():
    w2, h2, s2, b = read_png(sys.argv[2])
    if os.path.exists(sys.argv[1]):
        w1, h1, s1, a = read_png(sys.argv[1])
    else:
        w1, h1, s1, a = w2, h2, s2, [bytes(w2 * s2)] * h2
    if (w1, h1, s1) != (w2, h2, s2):
        print("size")
        return
    box = None
    for y in range(h1):
        if a[y] == b[y]:
            continue
        for x in range(w1):
            if a[y][x * s1:(x + 1) * s1] != b[y][x * s1:(x + 1) * s1]:
                box = [x, y, x, y] if box is None else [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    print("none" if box is None else "%d %d %d %d" % tuple(box))


if __name__ == "__main__":
    main()

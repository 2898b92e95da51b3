#!/usr/bin/env python3
"""Prints how many pixels of a colour PNG file lie within a tolerance of any of
the colours given as r,g,b (0..255) after the file name, e.g. the colours of a
window's text. With --rows FIRST LAST (from the top, inclusive) right after the
file name, prints two counts: inside those rows, then outside them."""
import sys

from png_difference import read_png


def main():
    args = sys.argv[2:]
    band = None
    if args[:1] == ["--rows"]:
        band = int(args[1]), int(args[2])
        args = args[3:]
    colours = [tuple(int(v) for v in c.split(",")) for c in args]
    tolerance = 16
    width, height, step, rows = read_png(sys.argv[1])
    inside = outside = 0
    for y, row in enumerate(rows):
        within = band is None or band[0] <= y <= band[1]
        for x in range(width):
            pixel = row[x * step], row[x * step + 1], row[x * step + 2]
            if any(all(abs(p - c) <= tolerance for p, c in zip(pixel, colour)) for colour in colours):
                if within:
                    inside += 1
                else:
                    outside += 1
    print(inside if band is None else f"{inside} {outside}")


main()

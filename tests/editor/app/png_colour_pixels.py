#!/usr/bin/env python3
"""Prints how many pixels of a colour PNG file lie within a tolerance of any of
the colours given as r,g,b (0..255) after the file name, e.g. the colours of a
window's text."""
import sys

from png_difference import read_png


def main():
    colours = [tuple(int(v) for v in c.split(",")) for c in sys.argv[2:]]
    tolerance = 16
    width, height, step, rows = read_png(sys.argv[1])
    count = 0
    for row in rows:
        for x in range(width):
            pixel = row[x * step], row[x * step + 1], row[x * step + 2]
            if any(all(abs(p - c) <= tolerance for p, c in zip(pixel, colour)) for colour in colours):
                count += 1
    print(count)


main()

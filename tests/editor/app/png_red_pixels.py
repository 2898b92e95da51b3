#!/usr/bin/env python3
"""Prints how many pixels of a colour PNG file are plainly red: red at least 40
above both green and blue, as where the passability overlay marks ground too
steep (grass, earth and rock never are)."""
import sys

from png_difference import read_png


def main():
    width, height, step, rows = read_png(sys.argv[1])
    count = 0
    for row in rows:
        for x in range(width):
            r, g, b = row[x * step], row[x * step + 1], row[x * step + 2]
            if r >= g + 40 and r >= b + 40:
                count += 1
    print(count)


main()

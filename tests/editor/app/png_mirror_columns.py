#!/usr/bin/env python3
"""Prints "mirrored" when every row of a PNG reads the same from either end
(column c equals column width - 1 - c), else the first pixel that differs as
"x y", or "flat" when the picture is all one value (nothing to tell apart)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_difference import read_png  # noqa: E402


def main():
    width, height, step, rows = read_png(sys.argv[1])
    if all(row == rows[0] for row in rows) and len(set(rows[0][i:i + step] for i in range(0, width * step, step))) == 1:
        print("flat")
        return
    for y, row in enumerate(rows):
        for x in range(width // 2):
            far = width - 1 - x
            if row[x * step:(x + 1) * step] != row[far * step:(far + 1) * step]:
                print("%d %d" % (x, y))
                return
    print("mirrored")


if __name__ == "__main__":
    main()

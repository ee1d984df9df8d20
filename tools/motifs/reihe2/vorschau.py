#!/usr/bin/python3
"""Previews and a puzzle check of the written series-2 motifs.

    /usr/bin/python3 tools/motifs/make.py 2 schiff
    /usr/bin/python3 tools/motifs/reihe2/vorschau.py /tmp/p schiff

Writes <name>.png (600 x 450) into the folder and prints, per motif, the
file size, the least busy of its 100 pieces (luminance std), how many are
nearly flat (std below 8) and the two most alike pieces by their 4 x 4
colour layout (below about 4 they are hard to tell apart).
"""
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "medien", "Reihe1")
sys.path.insert(0, os.path.dirname(HERE))

from reihe2 import MOTIFS  # noqa: E402


def pieces(a, cols=10, rows=10, grid=4):
    """Per piece: luminance std and a grid x grid colour layout."""
    h, w = a.shape[:2]
    ph, pw = h // rows, w // cols
    lum = a @ np.array([0.299, 0.587, 0.114], np.float32)
    stds, sigs = [], []
    for r in range(rows):
        for c in range(cols):
            ys, xs = slice(r * ph, (r + 1) * ph), slice(c * pw, (c + 1) * pw)
            stds.append(float(lum[ys, xs].std()))
            t = a[ys, xs]
            gy = np.array_split(np.arange(ph), grid)
            gx = np.array_split(np.arange(pw), grid)
            sigs.append(np.array([t[iy][:, ix].mean((0, 1)) for iy in gy for ix in gx]).ravel())
    return np.array(stds), np.stack(sigs)


def report(path):
    a = np.asarray(Image.open(path).convert("RGB"), np.float32)
    stds, sigs = pieces(a)
    dist = np.abs(sigs[:, None, :] - sigs[None, :, :]).mean(-1)
    np.fill_diagonal(dist, 1e9)
    i, j = np.unravel_index(np.argmin(dist), dist.shape)
    return stds.min(), int((stds < 8).sum()), (int(i), int(j), float(dist[i, j]))


def flat_pieces(path, floor=8.0):
    """Indices (row * 10 + column) of the nearly flat pieces."""
    a = np.asarray(Image.open(path).convert("RGB"), np.float32)
    stds, _ = pieces(a)
    return [int(i) for i in np.nonzero(stds < floor)[0]]


def main():
    folder = sys.argv[1]
    names = sys.argv[2:] or [n for n, _ in MOTIFS]
    files = dict(MOTIFS)
    os.makedirs(folder, exist_ok=True)
    for n in names:
        p = os.path.join(OUT, files[n])
        im = Image.open(p)
        im.convert("RGB").resize((600, 450), Image.LANCZOS).save(os.path.join(folder, n + ".png"))
        mn, flat, close = report(p)
        print("%-18s %7d bytes  min_std %5.1f  flat %d  closest %s  dull %s" % (
            files[n], os.path.getsize(p), mn, flat, close, flat_pieces(p, 10)))


if __name__ == "__main__":
    main()


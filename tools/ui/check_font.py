"""Recomputes the glyph metrics of bitmapfont.png the way the game's strip loader does."""
import numpy as np
from PIL import Image

from .font_strip import ADVANCES, CHARLIST, TILE_H, TILE_W

# Rows (first, last) that the solid strokes (alpha 255) of each glyph must keep within.
SOLID_ROWS = {c: (20, 67) for c in "HAVEFUNWITKROPZLBDGCSMY"}
SOLID_ROWS.update({c: (26, 66) for c in "012"})
SOLID_ROWS.update({c: (26, 71) for c in "34579"})
SOLID_ROWS.update({c: (21, 66) for c in "68"})
SOLID_ROWS.update({"J": (20, 78), "(": (21, 82), ")": (21, 82), ",": (59, 74), ".": (60, 66),
                   "x": (32, 66)})


def measure(alpha):
    """(left, right) of a tile's counting columns, both 0 for an empty tile."""
    cols = np.nonzero((alpha > 0).any(axis=0))[0]
    if cols.size == 0:
        return 0, 0
    return int(cols.min()), int(cols.max())


def check(path):
    problems = []
    img = Image.open(path)
    if img.format != "PNG" or img.mode != "RGBA":
        problems.append(f"{path}: {img.format} {img.mode}, wanted PNG RGBA")
    if img.size != (TILE_W * len(CHARLIST), TILE_H):
        problems.append(f"{path}: size {img.size}")
        return problems, []
    a = np.asarray(img.convert("RGBA"))[..., 3]
    rows = []
    for k, ch in enumerate(CHARLIST):
        t = a[:, k * TILE_W:(k + 1) * TILE_W]
        left, right = measure(t)
        adv = right - left
        ys = np.nonzero((t > 0).any(axis=1))[0]
        solid = t == 255
        sy = np.nonzero(solid.any(axis=1))[0]
        sx = np.nonzero(solid.any(axis=0))[0]
        rows.append((ch, adv, left, right, int(ys.min()), int(ys.max()), int(sy.min()), int(sy.max())))
        if adv != ADVANCES[k]:
            problems.append(f"{ch!r}: advance {adv}, wanted {ADVANCES[k]}")
        if left < 4 or right > 79 or ys.min() < 12 or ys.max() > 84:
            problems.append(f"{ch!r}: counting pixels at columns {left}..{right}, rows {ys.min()}..{ys.max()}")
        lo, hi = SOLID_ROWS[ch]
        if sy.min() < lo or sy.max() > hi:
            problems.append(f"{ch!r}: solid rows {sy.min()}..{sy.max()}, wanted within {lo}..{hi}")
        if sy.min() > lo + 2 or sy.max() < hi - 2:
            problems.append(f"{ch!r}: solid rows {sy.min()}..{sy.max()} do not fill {lo}..{hi}")
        if not 9 <= sx.min() - left <= 13 or not 6 <= sy.min() - ys.min() <= 10:
            problems.append(f"{ch!r}: shade reaches {sx.min() - left} columns left, "
                            f"{sy.min() - ys.min()} rows up")
        if t[:, 0].any() or t[:, TILE_W - 1].any():
            problems.append(f"{ch!r}: pixels in the first or last column")
        shade = (t > 0) & (t < 128)
        if not shade.any() or t[shade].max() > 127:
            problems.append(f"{ch!r}: no faint shade")
    return problems, rows

"""The glyph strip medien/etc/bitmapfont.png: 39 tiles of 92 x 95.

The game measures each tile from its alpha channel: a pixel counts when its
alpha is above 0, and a glyph's advance is (rightmost - leftmost counting
column). So every tile here is built to give one exact advance, with the
letter's solid strokes on fixed rows and a faint shade up and to the left.
"""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import common

CHARLIST = "HAVEFUNWITKROPZLBDGCSMY0123456789(,)Jx."
ADVANCES = [51, 52, 53, 36, 35, 48, 51, 75, 21, 48, 48, 48, 51, 41, 48, 37, 40, 48, 48, 48, 38,
            62, 46, 44, 27, 36, 37, 43, 35, 41, 39, 40, 40, 29, 22, 29, 34, 44, 19]
TILE_W, TILE_H = 92, 95

# How far the shade reaches left of the solid strokes (columns).
SHADE_REACH = 11
SHADE_STEPS = 10          # the shade is the glyph pushed up-left step by step
SHADE_RISE = 0.72         # rows up per column left
SHADE_SIGMA = 0.8
SHADE_ALPHA = 0.36
SHADE_RGB = (34, 18, 10)
TOP_RGB = (255, 255, 255)
BOTTOM_RGB = (228, 224, 216)

# Vertical placement of the solid strokes: (first row, last row + 1) that the
# glyph's ink box is mapped onto. "cap" maps the capital height instead, so
# round letters keep their small overshoot.
ROWS = {c: "cap" for c in "HAVEFUNWITKROPZLBDGCSMY"}
ROWS.update({"J": (21.0, 79.0), "x": (32.0, 67.0),
             "0": (26.0, 67.0), "1": (26.0, 67.0), "2": (26.0, 67.0),
             "3": (26.0, 72.0), "4": (26.0, 72.0), "5": (26.0, 72.0), "7": (26.0, 72.0),
             "9": (26.0, 72.0), "6": (21.0, 67.0), "8": (21.0, 67.0),
             "(": (21.0, 83.0), ")": (21.0, 83.0), ",": (59.0, 75.0), ".": (60.0, 67.0)})
CAP_TOP, CAP_BASE = 21.0, 67.0

SRC_SIZE = 480      # render size of the source glyphs
SRC_BASE = 800      # baseline in the source canvas
SRC_CANVAS = 1100


def _source(ch, f):
    im = Image.new("L", (SRC_CANVAS, SRC_CANVAS), 0)
    ImageDraw.Draw(im).text((150, SRC_BASE), ch, font=f, fill=255, anchor="ls")
    a = np.asarray(im, dtype=np.float64) / 255.0
    if ch == "1":
        a = _drop_foot(a)
    return a


def _bbox(a):
    ys, xs = np.nonzero(a > 0)
    return xs.min(), xs.max() + 1, ys.min(), ys.max() + 1


def _drop_foot(a):
    """The old-style one stands on its stem alone: cut the base bar away."""
    x0, x1, y0, y1 = _bbox(a)
    mid = a[(y0 + y1) // 2]
    stem = np.nonzero(mid > 0.5)[0]
    s0, s1 = stem.min(), stem.max() + 1
    cut = y1 - int(0.2 * (y1 - y0))
    b = a.copy()
    b[cut:, :s0] = 0
    b[cut:, s1:] = 0
    return b


def _resample(a, box, size):
    """Area-averaged mapping of the float box of a onto an array of size (w, h)."""
    im = Image.fromarray(np.clip(a * 255.0, 0, 255).astype(np.uint8), "L")
    im = im.resize(size, Image.BOX, box=box)
    return np.asarray(im, dtype=np.float64) / 255.0


def _shade(solid):
    """A faint long shade towards the upper left, fading with distance."""
    acc = np.zeros_like(solid)
    for k in range(1, SHADE_STEPS + 1):
        w = SHADE_ALPHA * (1.0 - k / (SHADE_STEPS + 2.0))
        acc = np.maximum(acc, w * common.shift(solid, -k, -int(round(k * SHADE_RISE))))
    acc = common.gaussian_blur(acc, SHADE_SIGMA)
    acc = np.rint(acc * 255.0) / 255.0
    acc[acc < 2 / 255.0] = 0
    return acc


def tile(k, f, cap):
    """RGBA tile (95, 92, 4) uint8 of charlist position k, and its solid alpha."""
    ch, adv = CHARLIST[k], ADVANCES[k]
    src = _source(ch, f)
    x0, x1, y0, y1 = _bbox(src)
    left = 4 + (75 - adv) // 2           # the leftmost counting column
    c0 = left + SHADE_REACH              # first column of the solid strokes
    ncols = adv - SHADE_REACH + 1        # solid columns, so right - left = adv
    rows = ROWS[ch]
    if rows == "cap":
        top_src, base_src = cap
        per_row = (base_src - top_src) / (CAP_BASE - CAP_TOP)
        r0 = int(np.floor(CAP_TOP + (y0 - top_src) / per_row))
        r1 = int(np.ceil(CAP_TOP + (y1 - top_src) / per_row))
        sy0 = top_src + (r0 - CAP_TOP) * per_row
        sy1 = top_src + (r1 - CAP_TOP) * per_row
    else:
        r0, r1 = int(rows[0]), int(rows[1])
        sy0, sy1 = y0, y1
    solid = np.zeros((TILE_H, TILE_W))
    solid[r0:r1, c0:c0 + ncols] = _resample(src, (x0, sy0, x1, sy1), (ncols, r1 - r0))
    # A touch of contrast so that the strokes' first and last rows come out solid.
    solid = np.clip(solid * 1.08, 0.0, 1.0)
    solid = np.rint(solid * 255.0) / 255.0

    shade = _shade(solid)
    right = c0 + ncols - 1
    want_left = right - adv
    shade[:, :want_left] = 0
    shade[:, right + 1:] = 0
    shade[:12, :] = 0
    shade[85:, :] = 0
    # The faintest tail of the shade ends exactly on the glyph's left bound.
    while not (shade[:, want_left] > 0).any() or (solid[:, want_left] > 0).any():
        if (solid[:, want_left] > 0).any():
            raise RuntimeError(f"tile {ch!r}: solid strokes reach the left bound")
        col = want_left
        while not (shade[:, col] > 0).any():
            col += 1
        shade[:, col - 1] = np.where(shade[:, col] > 0, 2 / 255.0, 0)

    ys = np.arange(TILE_H, dtype=np.float64)
    t = np.clip((ys - 20.0) / 50.0, 0, 1)[:, None] * np.ones((1, TILE_W))
    rgb_solid = common.lerp_color(TOP_RGB, BOTTOM_RGB, t)
    rgb_shade = np.broadcast_to(np.asarray(SHADE_RGB, dtype=np.float64), rgb_solid.shape)
    rgb, a = common.over(rgb_shade, shade, rgb_solid, solid)
    # Transparent pixels carry the letter's colour, so filtering adds no dark fringe.
    rgb = np.where((a > 0)[..., None], rgb, np.asarray(TOP_RGB, dtype=np.float64))
    a8 = np.clip(np.rint(a * 255.0), 0, 255).astype(np.uint8)
    out = np.dstack([np.clip(np.rint(rgb), 0, 255).astype(np.uint8), a8])

    counting = np.nonzero((a8 > 0).any(axis=0))[0]
    if counting.min() != want_left or counting.max() != right:
        raise RuntimeError(f"tile {ch!r}: counting columns {counting.min()}..{counting.max()}, "
                           f"wanted {want_left}..{right}")
    return out


def build():
    f = ImageFont.truetype(common.FONT_COND_BOLD, SRC_SIZE)
    hx0, hx1, hy0, hy1 = _bbox(_source("H", f))
    strip = np.zeros((TILE_H, TILE_W * len(CHARLIST), 4), dtype=np.uint8)
    for k in range(len(CHARLIST)):
        strip[:, k * TILE_W:(k + 1) * TILE_W] = tile(k, f, (hy0, hy1))
    common.save_png(Image.fromarray(strip, "RGBA"), "etc/bitmapfont.png")


if __name__ == "__main__":
    build()

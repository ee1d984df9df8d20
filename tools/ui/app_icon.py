"""The game's icon for the desktop's menus (medien/icons/, not embedded).

A jigsaw piece of the menu icons' shape, cut from the rose motif around its
bloom, with a gilded edge, the icons' dark red rim, a sheen and a soft
shadow; drawn afresh at each of the hicolor theme's sizes, so that the rims
stay whole pixels wide in the small ones.
"""
import numpy as np
from PIL import Image

from . import common, paint
from .icons import RED_LINE
from .paint import Canvas

SIZES = (16, 32, 48, 64, 128, 256)
MOTIF = "Reihe1/Rose.jpg"
CROP = (200, 40, 920, 760)        # the bloom and some leaves, in the 1200 x 900 motif
GOLD_TOP, GOLD_BOTTOM = (255, 232, 160), (226, 150, 58)
KNOB = 0.255                      # how far a knob reaches out, in body sizes (paint.puzzle_piece)


def rel(size):
    return f"icons/{size}x{size}/vudivudover.png"


def icon(size, motif):
    c = Canvas(size, size)
    rim = max(1.0, size / 64)
    margin = max(1.0, size / 24)
    body = (size - 2 * margin - rim) / (1 + KNOB)
    x, y = margin, margin + KNOB * body
    piece = c.mask(paint.puzzle_piece(x, y, body))

    if size >= 32:
        shadow = common.shift(piece, max(1, round(size / 96)), max(1, round(size / 64)))
        c.fill(common.gaussian_blur(shadow, size / 96), (40, 10, 8), 0.45)
    c.fill(paint.grow(piece, rim * (2 if size >= 32 else 1)), RED_LINE)
    if size >= 32:
        c.fill(paint.grow(piece, rim), paint.vgrad(size, size, y, y + body, GOLD_TOP, GOLD_BOTTOM))
    # The motif fills the piece's square of knobs and body.
    extent = round(body * (1 + KNOB))
    tile = motif.crop(CROP).resize((extent, extent), Image.LANCZOS)
    picture = np.zeros((size, size, 3))
    x0, y0 = round(x), round(y - KNOB * body)
    picture[y0:y0 + extent, x0:x0 + extent] = np.asarray(tile, dtype=np.float64)[:size - y0, :size - x0]
    c.fill(piece, picture)
    band = paint.vgrad(size, size, y - KNOB * body, y + body * 0.45, (1, 1, 1), (0, 0, 0))[..., 0]
    c.fill(piece * band, (255, 255, 255), 0.22)
    return c.image()


def build():
    motif = Image.open(common.out_path(MOTIF)).convert("RGB")
    for size in SIZES:
        common.save_png(icon(size, motif), rel(size))

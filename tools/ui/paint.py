"""A tiny painter: supersampled shape masks composited with straight alpha."""
import numpy as np
from PIL import Image, ImageDraw, ImageFont

from . import common

SS = 4


class Canvas:
    def __init__(self, w, h, rgb=(255, 255, 255), alpha=0.0):
        self.w, self.h = w, h
        self.rgb = np.empty((h, w, 3))
        self.rgb[...] = rgb
        self.a = np.full((h, w), float(alpha))

    def mask(self, fn):
        """fn(draw, s) paints white shapes at s times the canvas size."""
        return common.supersampled_mask(self.w, self.h, fn, SS)

    def fill(self, mask, color, alpha=1.0):
        col = np.asarray(color, dtype=np.float64)
        if col.ndim == 1:
            col = np.broadcast_to(col, self.rgb.shape)
        self.rgb, self.a = common.over(self.rgb, self.a, col, np.clip(mask * alpha, 0, 1))

    def image(self):
        return common.rgba_from(self.rgb, self.a)

    def paste_into(self, big, x, y):
        big.rgb[y:y + self.h, x:x + self.w] = self.rgb
        big.a[y:y + self.h, x:x + self.w] = self.a


def vgrad(h, w, y0, y1, c0, c1):
    ys = np.arange(h, dtype=np.float64)[:, None] + 0.5
    t = np.clip((ys - y0) / max(1e-6, y1 - y0), 0, 1) * np.ones((1, w))
    return common.lerp_color(c0, c1, t)


def S(v, s):
    return [c * s for c in v]


# ---------------------------------------------------------------- shapes (draw, s) -> None
def rrect(box, r, fill=255):
    return lambda d, s: d.rounded_rectangle(S(box, s), radius=r * s, fill=fill)


def rect(box, fill=255):
    return lambda d, s: d.rectangle(S(box, s), fill=fill)


def ellipse(box, fill=255):
    return lambda d, s: d.ellipse(S(box, s), fill=fill)


def poly(points, fill=255):
    return lambda d, s: d.polygon([(x * s, y * s) for x, y in points], fill=fill)


def line(points, width, fill=255):
    return lambda d, s: d.line([(x * s, y * s) for x, y in points], fill=fill, width=int(round(width * s)),
                               joint="curve")


def arc(box, start, end, width, fill=255):
    return lambda d, s: d.arc(S(box, s), start, end, fill=fill, width=int(round(width * s)))


def text(xy, string, font_path, size, anchor="mm", fill=255):
    def fn(d, s):
        f = ImageFont.truetype(font_path, int(round(size * s)))
        d.text((xy[0] * s, xy[1] * s), string, font=f, fill=fill, anchor=anchor)
    return fn


def union(*fns):
    def fn(d, s):
        for f in fns:
            f(d, s)
    return fn


def puzzle_piece(x, y, size, fill=255, hole=0):
    """A jigsaw piece: square body, knobs on top and right, sockets left and bottom."""
    r = size * 0.17
    def fn(d, s):
        d.rectangle(S([x, y, x + size, y + size], s), fill=fill)
        d.ellipse(S([x + size / 2 - r, y - r * 1.5, x + size / 2 + r, y + r * 0.5], s), fill=fill)
        d.ellipse(S([x + size - r * 0.5, y + size / 2 - r, x + size + r * 1.5, y + size / 2 + r], s), fill=fill)
        d.ellipse(S([x - r * 0.5, y + size / 2 - r, x + r * 1.5, y + size / 2 + r], s), fill=hole)
        d.ellipse(S([x + size / 2 - r, y + size - r * 1.5, x + size / 2 + r, y + size + r * 0.5], s), fill=hole)
    return fn


def dilate(mask, px):
    """Grows a mask by px pixels (soft)."""
    if px <= 0:
        return mask
    return np.clip(common.gaussian_blur(mask, px * 0.5) * 2.2, 0, 1)


def grow(mask, r):
    """Max filter of a mask over a disc of radius r pixels."""
    out = mask.copy()
    ri = int(np.ceil(r))
    for dy in range(-ri, ri + 1):
        for dx in range(-ri, ri + 1):
            if dx * dx + dy * dy <= r * r + 0.25:
                out = np.maximum(out, common.shift(mask, dx, dy))
    return out

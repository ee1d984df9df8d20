"""Arrays, colours, blurs and sampling shared by every motif.

Pictures are float32 arrays (height, width, 3) with sRGB values in 0..1;
masks and fields are float32 arrays (height, width). Pixel coordinates:
x to the right, y downwards, pixel centres at whole numbers.
"""
from functools import lru_cache

import numpy as np
from PIL import Image

W, H = 1200, 900


def rng(seed):
    return np.random.default_rng(seed)


@lru_cache(maxsize=8)
def _coords(w, h):
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    x.setflags(write=False)
    y.setflags(write=False)
    return x, y


def coords(w=W, h=H):
    """(X, Y) pixel coordinate grids (read-only)."""
    return _coords(w, h)


def clamp01(a):
    return np.clip(a, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def lerp(a, b, t):
    """Mix a and b; a t field (h, w) mixes colour pictures channel-wise."""
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    t = np.asarray(t, np.float32)
    if t.ndim == 2 and (a.ndim == 3 or b.ndim == 3 or a.shape[-1:] == (3,) or b.shape[-1:] == (3,)):
        t = t[..., None]
    return a + (b - a) * t


def rgb(colour):
    """Colour from "#rrggbb" or a 0..255 triple, as float32 0..1."""
    if isinstance(colour, str):
        s = colour.lstrip("#")
        return np.array([int(s[i:i + 2], 16) for i in (0, 2, 4)], np.float32) / 255.0
    c = np.asarray(colour, np.float32)
    return c / 255.0 if c.max() > 1.0 else c


def ramp(t, stops):
    """Colour ramp: t field -> picture. stops: [(pos, colour), ...] by pos."""
    pos = np.array([p for p, _ in stops], np.float32)
    cols = np.stack([rgb(c) for _, c in stops])
    t = np.asarray(t, np.float32)
    out = np.empty(t.shape + (3,), np.float32)
    for ch in range(3):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return out


def solid(colour, w=W, h=H):
    return np.broadcast_to(rgb(colour), (h, w, 3)).astype(np.float32)


def luminance(img):
    return img[..., 0] * 0.299 + img[..., 1] * 0.587 + img[..., 2] * 0.114


def saturate(img, amount):
    """amount 1 keeps, 0 greys, above 1 strengthens colour."""
    l = luminance(img)[..., None]
    return l + (img - l) * amount


def _box1(a, r, axis):
    if r < 1:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def box_blur(a, r):
    a = np.asarray(a, np.float32)
    if a.ndim == 1:
        return _box1(a, int(r), 0)
    return _box1(_box1(a, int(r), 0), int(r), 1)


def blur(a, sigma):
    """Near-Gaussian blur (three box passes) of a field or a picture."""
    a = np.asarray(a, np.float32)
    if sigma <= 0.3:
        return a
    # Box radius whose three passes give the wanted variance.
    r = max(1, int(round((np.sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)))
    for _ in range(3):
        a = box_blur(a, r)
    return a


def sample(img, x, y):
    """Bilinear lookup at float coordinates (clamped at the edges)."""
    h, w = img.shape[:2]
    x = np.clip(x, 0, w - 1.001)
    y = np.clip(y, 0, h - 1.001)
    x0 = x.astype(np.int32)
    y0 = y.astype(np.int32)
    fx = x - x0
    fy = y - y0
    if img.ndim == 3:
        fx = fx[..., None]
        fy = fy[..., None]
    a = img[y0, x0]
    b = img[y0, x0 + 1]
    c = img[y0 + 1, x0]
    d = img[y0 + 1, x0 + 1]
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy


def resize_field(a, w, h, resample=Image.BICUBIC):
    return np.asarray(Image.fromarray(np.asarray(a, np.float32), "F").resize((w, h), resample),
                      np.float32)


def resize(img, w, h, resample=Image.BICUBIC):
    """Resize a field or a picture (float) to w x h."""
    if img.ndim == 2:
        return resize_field(img, w, h, resample)
    return np.stack([resize_field(img[..., c], w, h, resample) for c in range(img.shape[2])], -1)


def to_u8(img):
    return (np.clip(img, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)


def to_pil(img):
    return Image.fromarray(to_u8(img))


def from_pil(im):
    return np.asarray(im.convert("RGB"), np.float32) / 255.0

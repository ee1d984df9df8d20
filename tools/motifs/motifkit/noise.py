"""Seeded noise: value noise at any coordinates, fractal sums, cellular noise,
domain warping and flow fields."""
import numpy as np

from .core import W, H, coords, sample

_LATTICE = 256


def _lattice(seed):
    return np.random.default_rng(seed).random((_LATTICE, _LATTICE), dtype=np.float32)


def value(seed, x, y):
    """Smooth value noise in 0..1 at coordinates x, y (lattice spacing 1)."""
    lat = _lattice(seed)
    ix = np.floor(x)
    iy = np.floor(y)
    fx = (x - ix).astype(np.float32)
    fy = (y - iy).astype(np.float32)
    ix = ix.astype(np.int64) & (_LATTICE - 1)
    iy = iy.astype(np.int64) & (_LATTICE - 1)
    ix1 = (ix + 1) & (_LATTICE - 1)
    iy1 = (iy + 1) & (_LATTICE - 1)
    ux = fx * fx * fx * (fx * (fx * 6 - 15) + 10)
    uy = fy * fy * fy * (fy * (fy * 6 - 15) + 10)
    a = lat[iy, ix]
    b = lat[iy, ix1]
    c = lat[iy1, ix]
    d = lat[iy1, ix1]
    return (a + (b - a) * ux) * (1 - uy) + (c + (d - c) * ux) * uy


def fbm(seed, scale, octaves=5, gain=0.5, lacunarity=2.0, x=None, y=None, normalise=True):
    """Fractal sum of value noise; scale is the size of the largest features
    in pixels. Normalised to 0..1 over the field unless normalise is False."""
    if x is None:
        x, y = coords()
    total = 0.0
    amp = 1.0
    norm = 0.0
    f = 1.0 / scale
    for o in range(octaves):
        # Each octave is shifted and turned a little so lattices do not line up.
        a = 0.5 * o
        ca, sa = np.cos(a), np.sin(a)
        xo = (x * ca - y * sa) * f + 17.3 * o
        yo = (x * sa + y * ca) * f + 31.7 * o
        total = total + amp * value(seed * 101 + o, xo, yo)
        norm += amp
        amp *= gain
        f *= lacunarity
    total = total / norm
    if normalise:
        lo, hi = np.percentile(total, 0.5), np.percentile(total, 99.5)
        total = np.clip((total - lo) / max(hi - lo, 1e-6), 0, 1)
    return total.astype(np.float32)


def ridged(seed, scale, octaves=5, x=None, y=None):
    """Sharp ridges (rock, veins, cracks) in 0..1, ridges at 1."""
    n = fbm(seed, scale, octaves, x=x, y=y, normalise=False)
    r = 1.0 - np.abs(n - 0.5) * 2.0
    return (r * r).astype(np.float32)


def worley(seed, cell, x=None, y=None, jitter=0.9):
    """Cellular noise: (F1, F2, cell id in 0..1); distances in pixels.
    F2 - F1 is small along the borders between cells."""
    if x is None:
        x, y = coords()
    r = np.random.default_rng(seed)
    n = 128
    jx = r.random((n, n), dtype=np.float32)
    jy = r.random((n, n), dtype=np.float32)
    ids = r.random((n, n), dtype=np.float32)
    gx = x / cell
    gy = y / cell
    cx = np.floor(gx).astype(np.int64)
    cy = np.floor(gy).astype(np.int64)
    f1 = np.full(x.shape, 1e9, np.float32)
    f2 = np.full(x.shape, 1e9, np.float32)
    fid = np.zeros(x.shape, np.float32)
    for oy in (-1, 0, 1):
        for ox in (-1, 0, 1):
            ix = (cx + ox) & (n - 1)
            iy = (cy + oy) & (n - 1)
            px = cx + ox + 0.5 + (jx[iy, ix] - 0.5) * jitter
            py = cy + oy + 0.5 + (jy[iy, ix] - 0.5) * jitter
            d = np.hypot(gx - px, gy - py).astype(np.float32)
            closer = d < f1
            f2 = np.where(closer, f1, np.minimum(f2, d))
            fid = np.where(closer, ids[iy, ix], fid)
            f1 = np.where(closer, d, f1)
    return f1 * cell, f2 * cell, fid


def warp_coords(seed, amount, scale, x=None, y=None, octaves=3):
    """Coordinates pushed around by noise: organic distortion for any field."""
    if x is None:
        x, y = coords()
    dx = fbm(seed, scale, octaves, x=x, y=y) - 0.5
    dy = fbm(seed + 7, scale, octaves, x=x, y=y) - 0.5
    return x + dx * 2 * amount, y + dy * 2 * amount


def warp(field, seed, amount, scale):
    """Resample a field or picture through warped coordinates."""
    h, w = field.shape[:2]
    x, y = coords(w, h)
    wx, wy = warp_coords(seed, amount, scale, x, y)
    return sample(field, wx, wy)


def flow_angles(seed, scale, base=0.0, spread=np.pi, x=None, y=None):
    """A smooth field of angles (radians) around base."""
    return (base + (fbm(seed, scale, 3, x=x, y=y) - 0.5) * 2 * spread).astype(np.float32)


def grain(seed, w=W, h=H):
    """Per-pixel white noise in -0.5..0.5."""
    return np.random.default_rng(seed).random((h, w), dtype=np.float32) - 0.5

"""Building surfaces in face coordinates (metres): plaster, ashlar, brick,
slate and tiles, and windows with frames, glazing bars and shutters."""
import numpy as np

from motifkit import lerp, ramp, rgb, smoothstep
from motifkit import noise


def plaster(seed, u, v, base, var=0.12, stain=0.15):
    """Smooth rendered wall with faint patches and rain stains."""
    c = rgb(base) * (1 - var / 2 + var * noise.fbm(seed, 1.5, 4, x=u * 20, y=v * 20))[..., None]
    streak = noise.fbm(seed + 1, 1.0, 3, x=u * 30, y=v * 2)
    return c * (1 - stain * smoothstep(0.6, 0.9, streak))[..., None]


def ashlar(seed, u, v, base, course=0.5, block=1.1, joint=0.025, var=0.14):
    """Dressed stone in courses, each block a little different."""
    ci = np.floor(v / course)
    bu = u / block + ((ci * 0.5) % 1.0)
    bi = np.floor(bu)
    rnd = noise.value(seed, bi * 1.3 + 0.5, ci * 2.1 + 0.5)
    c = rgb(base) * (1 - var / 2 + var * rnd)[..., None]
    c = c * (0.92 + 0.08 * noise.fbm(seed + 2, 1.0, 3, x=u * 40, y=v * 40))[..., None]
    jv = ((v / course) % 1.0) * course
    ju = ((bu) % 1.0) * block
    j = (jv < joint) | (ju < joint)
    return c * (1 - 0.35 * j)[..., None]


def bricks(seed, u, v, base, h=0.075, w=0.24, var=0.2):
    ci = np.floor(v / h)
    bu = u / w + ((ci * 0.5) % 1.0)
    bi = np.floor(bu)
    rnd = noise.value(seed, bi * 1.7 + 0.5, ci * 2.3 + 0.5)
    c = rgb(base) * (1 - var / 2 + var * rnd)[..., None]
    j = (((v / h) % 1.0) < 0.16) | (((bu) % 1.0) < 0.05)
    return lerp(c, rgb("#b8ae9c"), j * 0.6)


def slate(seed, u, v, base="#4a5058", row=0.2, w=0.3):
    """Slates or flat tiles in staggered rows along the slope (v)."""
    ri = np.floor(v / row)
    su = u / w + ((ri * 0.5) % 1.0)
    si = np.floor(su)
    tone = noise.value(seed, si * 1.7 + 0.5, ri * 2.3 + 0.5)
    c = rgb(base) * (0.8 + 0.4 * tone)[..., None]
    rf = ((v / row) % 1.0)
    c = c * (0.75 + 0.25 * rf)[..., None] * (1 - 0.3 * (((su) % 1.0) < 0.05))[..., None]
    return c


def pantiles(seed, u, v, base="#a8482a", row=0.3, w=0.25):
    """Curved clay tiles: a wave across, a shadow below each row."""
    wave = 0.5 + 0.5 * np.cos(u / w * 2 * np.pi)
    rf = ((v / row) % 1.0)
    ri = np.floor(v / row)
    tone = noise.value(seed, np.floor(u / w) * 1.3 + 0.5, ri * 2.1 + 0.5)
    c = rgb(base) * (0.7 + 0.3 * wave)[..., None] * (0.8 + 0.35 * tone)[..., None]
    return c * (0.7 + 0.3 * smoothstep(0.0, 0.25, rf))[..., None]


class Windows:
    """Collects window openings on facades and paints them over albedo.
    Each window: face selection mask, rectangle (u0, v0, width, height),
    panes across and up, optional shutters colour."""

    def __init__(self, frame="#f2eee4", glass="#1e2a38"):
        self.frame = rgb(frame)
        self.glass = rgb(glass)
        self.glass_mask = None

    def paint(self, alb, sel, u, v, u0, v0, w, h, cols=2, rows=3, shutters=None, arch=False,
              frame=None, sill=True):
        fr = 0.06 + 0.02 * w
        inside = sel & (u > u0) & (u < u0 + w) & (v > v0) & (v < v0 + h)
        if arch:
            # A round top: cut the corners above the spring line.
            cu, r = u0 + w / 2, w / 2
            top = v0 + h - r
            inside &= (v < top) | (np.hypot(u - cu, v - top) < r)
        lu = (u - u0 - fr) / (w - 2 * fr)
        lv = (v - v0 - fr) / (h - 2 * fr)
        inner = inside & (lu > 0) & (lu < 1) & (lv > 0) & (lv < 1)
        if arch:
            inner &= (v < top) | (np.hypot(u - cu, v - top) < r - fr)
        bar = 0.025 / max(w, 0.3)
        bu = np.abs(((lu * cols) % 1.0) - 0.5) > 0.5 - bar * cols
        bv = np.abs(((lv * rows) % 1.0) - 0.5) > 0.5 - bar * rows * w / h
        glass = inner & ~bu & ~bv
        fcol = self.frame if frame is None else rgb(frame)
        alb[inside] = fcol
        alb[glass] = self.glass
        if sill:
            s = sel & (u > u0 - 0.1) & (u < u0 + w + 0.1) & (v > v0 - 0.12) & (v < v0)
            alb[s] = alb[s] * 0.0 + rgb("#d8d2c4")
        if shutters is not None:
            sh = sel & (v > v0) & (v < v0 + h) & (((u > u0 - w * 0.48) & (u < u0 - 0.03)) |
                                                  ((u > u0 + w + 0.03) & (u < u0 + w * 1.48)))
            louvre = ((v / 0.07) % 1.0) < 0.3
            c = rgb(shutters)
            alb[sh] = np.where(louvre[sh][:, None], c * 0.65, c)
        self.glass_mask = glass if self.glass_mask is None else (self.glass_mask | glass)
        return glass


def glass_reflection(seed, px, py, sky_top="#5a7a9a", sky_low="#c0d4e8"):
    """What window panes mirror: sky and clouds, varied across the facade."""
    t = noise.fbm(seed, 60, 3, x=px, y=py)
    return lerp(rgb(sky_top), rgb(sky_low), smoothstep(0.2, 0.9, t))


def window_grid(alb, sel, u, v, bay, floor, v0, w, h, frame="#efe8da", glass="#24303c",
                u_off=0.0, v1=1e9, bars=True):
    """Windows in a regular grid of bays and floors on a wall; returns the
    glass mask. u_off shifts the grid along the wall."""
    lu = ((u - u_off) / bay) % 1.0
    lv = ((v - v0) / floor) % 1.0
    du = np.abs(lu - 0.5) * bay
    dv = np.abs(lv - 0.5) * floor
    inside = sel & (v > v0) & (v < v1) & (du < w / 2) & (dv < h / 2)
    fr = 0.08
    g = inside & (du < w / 2 - fr) & (dv < h / 2 - fr)
    if bars:
        g &= (du > 0.03) & (np.abs(lv - 0.5 + 0.08) * floor > 0.03)
    alb[inside] = rgb(frame)
    alb[g] = rgb(glass)
    return g


def timber(u, v, post=1.3, floor=2.8, v0=0.0):
    """Half-timbering: dark posts, rails at the floors and braces."""
    lu = (u / post) % 1.0
    lv = ((v - v0) / floor) % 1.0
    beam = (lu < 0.09) | (lv < 0.07) | (lv > 0.95)
    fi = np.floor(u / post)
    brace = np.abs(lu - np.where(fi % 2 == 0, lv, 1 - lv)) < 0.05
    return beam | (brace & ((np.floor(u / post) % 3) == 0))


def cobbles(seed, x, z, cell, stops, joint=3.5, dark=0.45):
    """Cobbled paving in ground coordinates (metres): rounded setts with
    dark joints; cell is the sett size in centimetres."""
    f1, f2, cid = noise.worley(seed, cell, x * 100, z * 100)
    return ramp(cid, stops) * (1 - dark * (f2 - f1 < joint))[..., None]

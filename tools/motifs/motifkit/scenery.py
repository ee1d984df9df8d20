"""Landscape pieces shared by the motifs: skies, ridges, meadows, water,
foliage, branches and bokeh."""
import numpy as np

from .core import W, H, blur, coords, lerp, ramp, rgb, sample, smoothstep
from . import noise, shapes
from .paint import Batch


def profile(seed, scale, octaves=5, w=W, gain=0.5):
    """A 1-D fractal line of w values in 0..1 (ridges, horizons, shores)."""
    x = np.arange(w, dtype=np.float32)
    y = np.full(w, 3.7, np.float32)
    total = np.zeros(w, np.float32)
    amp, norm, f = 1.0, 0.0, 1.0 / scale
    for o in range(octaves):
        total += amp * noise.value(seed * 53 + o, x * f + 11.1 * o, y + o * 5.3)
        norm += amp
        amp *= gain
        f *= 2.0
    total /= norm
    return (total - total.min()) / max(total.max() - total.min(), 1e-6)


def below(line, soft=1.0, w=W, h=H):
    """Mask of everything below a per-column y line."""
    _, y = coords(w, h)
    return np.clip((y - line[None, :]) / soft + 0.5, 0, 1).astype(np.float32)


def sky(seed, stops, cloud_cover=0.45, cloud_scale=260, cloud_colour="#ffffff",
        shade_colour="#8a93b0", sun=(0.8, 0.2), stretch=2.2, horizon=None):
    """Graded sky with painted clouds, lit from the sun's side.
    stops: colour ramp from the top (0) to the horizon (1); horizon: y of
    the horizon (default the bottom)."""
    x, y = coords()
    hz = H if horizon is None else horizon
    t = np.clip(y / hz, 0, 1)
    wob = noise.fbm(seed, 300, 3) - 0.5
    img = ramp(np.clip(t + wob * 0.08, 0, 1), stops)
    # Painted skies are never one even blue: a little light and hue drift.
    drift = noise.fbm(seed + 2, 110, 4) - 0.5
    hue = noise.fbm(seed + 3, 240, 3) - 0.5
    img = img * (1 + 0.14 * drift)[..., None]
    img = img + hue[..., None] * np.array([0.06, 0.0, -0.05], np.float32)
    if cloud_cover <= 0:
        return img
    # Flattened noise: clouds are wider than tall, and flatter near the horizon.
    sy = y * stretch * (1 + t)
    dens = noise.fbm(seed + 1, cloud_scale, 6, x=x, y=sy)
    dens = smoothstep(1 - cloud_cover, 1 - cloud_cover + 0.25, dens)
    # Light: clouds are brighter on the side facing the sun.
    sx, syun = sun[0] * W, sun[1] * H
    ang = np.arctan2(syun - y, sx - x)
    off = 10.0
    dens2 = noise.fbm(seed + 1, cloud_scale, 6, x=x + np.cos(ang) * off,
                      y=(y + np.sin(ang) * off) * stretch * (1 + t))
    dens2 = smoothstep(1 - cloud_cover, 1 - cloud_cover + 0.25, dens2)
    lit = np.clip(0.55 + (dens2 - dens) * 3.0 + (1 - dens) * 0.3, 0, 1)
    cc = lerp(rgb(shade_colour), rgb(cloud_colour), lit)
    return lerp(img, cc, dens * 0.92)


def mountains(seed, top, base, stops, rock_scale=90, snow=None, snow_colour="#f4f6fb",
              sun=(-0.6, -0.5, 0.6), w=W, h=H, rough=0.5):
    """A mountain range: (picture, mask). top: per-column y of the ridge;
    base: y where the range meets the land (the mask reaches the bottom).
    stops: colour ramp from the ridge (0) down to the base (1). snow: height
    (0 base .. 1 ridge) above which snow lies where the slopes are gentle.
    sun: light direction (x, y, z) for the faces and gullies; rough scales
    the rock relief."""
    x, y = coords(w, h)
    mask = below(top, 1.0, w, h)
    span = np.maximum(base - top[None, :], 1.0)
    depth = np.clip(y - top[None, :], 0, None)
    t = np.clip(depth / span, 0, 1)
    # Relief: the slope falls away from the ridge, and gullies and ribs run
    # down it (noise stretched downhill), scaled so that they fade lower down.
    gull = noise.ridged(seed, rock_scale, 4, x=x, y=y * 0.55)
    ribs = noise.fbm(seed + 1, rock_scale * 0.6, 4, x=x, y=y * 0.6)
    fine = noise.fbm(seed + 3, 12, 3, x=x, y=y)
    relief = (gull * 45 + ribs * 40) * rough * (1.0 - 0.4 * t) + fine * 3
    gy, gx = np.gradient(relief.astype(np.float32))
    # The ridge line's own slope turns whole faces towards or away from the sun.
    gx = gx + blur(np.gradient(top), 6)[None, :] * -0.6 * (1 - t)
    n = np.stack([-gx, -gy, np.ones_like(gx)], -1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    l = np.asarray(sun, np.float32)
    l = l / np.linalg.norm(l)
    lit = np.clip(n @ l, 0, 1)
    img = ramp(t, stops) * (0.35 + 0.9 * lit)[..., None] * (0.93 + 0.14 * fine)[..., None]
    if snow is not None:
        hgt = 1 - t
        cover = hgt + (gull - 0.5) * 0.45 + (ribs - 0.5) * 0.3 + (lit - 0.5) * 0.2
        sm = smoothstep(1 - snow - 0.04, 1 - snow + 0.08, cover)
        snow_img = rgb(snow_colour) * (0.55 + 0.5 * lit)[..., None]
        snow_img = lerp(snow_img, rgb("#8ea2c8") * (0.7 + 0.4 * lit)[..., None],
                        np.clip(0.45 - lit, 0, 1) * 1.2)
        img = lerp(img, snow_img, sm)
    return img.astype(np.float32), mask


def haze(img, amount, colour):
    """Aerial perspective: mix towards the air colour by an amount field."""
    return lerp(img, rgb(colour), np.clip(amount, 0, 1))


def meadow_blades(seed, mask, n, y_near, y_far, colours, length_near=34, length_far=6,
                  width_near=3.0, width_far=1.0, lean=0.0, alpha=0.8):
    """Batch of grass blades in a mask; they grow from y_far (small) to
    y_near (large) for perspective. colours: list of colours (names or triples)."""
    r = np.random.default_rng(seed)
    from .paint import scatter
    xs, ys = scatter(seed + 1, mask, n)
    t = np.clip((ys - y_far) / max(y_near - y_far, 1), 0, 1)
    ln = (length_far + (length_near - length_far) * t) * (0.6 + 0.8 * r.random(len(xs)))
    wd = width_far + (width_near - width_far) * t
    pal = np.stack([rgb(c) for c in colours])
    b = Batch()
    order = np.argsort(ys)
    for i in order:
        a = -np.pi / 2 + lean + r.normal(0, 0.25)
        bend = r.normal(0, 0.35)
        x0, y0 = xs[i], ys[i]
        xm = x0 + np.cos(a) * ln[i] * 0.5
        ym = y0 + np.sin(a) * ln[i] * 0.5
        x1 = xm + np.cos(a + bend) * ln[i] * 0.5
        y1 = ym + np.sin(a + bend) * ln[i] * 0.5
        c = pal[r.integers(len(pal))] * (0.8 + 0.4 * r.random())
        b.line([(x0, y0), (xm, ym), (x1, y1)], wd[i] * (0.7 + 0.6 * r.random()), c, alpha)
    return b


def water(seed, reflect, y0, y1, colour, ripple=6.0, streak=0.5, w=W, h=H):
    """Water from y0 to y1 mirroring the picture reflect above y0, broken
    by ripples that grow towards the viewer. Returns the water picture for
    the whole frame (use a mask for y >= y0)."""
    x, y = coords(w, h)
    t = np.clip((y - y0) / max(y1 - y0, 1), 0, 1)
    ry = y0 - (y - y0) * 1.0
    amp = ripple * (0.3 + 1.7 * t)
    wav = noise.fbm(seed, 30, 4, x=x * 0.35, y=y * 3.0 / (0.4 + t)) - 0.5
    wav2 = noise.fbm(seed + 1, 60, 3, x=x * 0.2, y=y * 1.5 / (0.4 + t)) - 0.5
    rx = x + wav * amp * 2
    ryy = np.clip(ry + wav2 * amp * 3, 0, y0 - 1)
    refl = sample(reflect, rx, ryy)
    base = rgb(colour)
    img = lerp(refl, base, 0.35 + 0.3 * t)
    glint = np.clip((wav - 0.18) * 6, 0, 1) * streak
    img = img * (1 + (wav2 * 0.5))[..., None] + glint[..., None] * 0.35
    return img.astype(np.float32)


def foliage(seed, mask, n, size, colours, light_dir=(-0.6, -0.8), alpha=0.85):
    """Batch of leaf dabs filling a mask; dabs are lighter on the side facing
    light_dir across the mask's extent."""
    r = np.random.default_rng(seed)
    from .paint import scatter
    xs, ys = scatter(seed + 1, mask, n)
    if len(xs) == 0:
        return Batch()
    pal = np.stack([rgb(c) for c in colours])
    m = blur(mask, size * 2.0)
    gy, gx = np.gradient(m)
    b = Batch()
    lx, ly = light_dir
    for i in np.argsort(ys):
        facing = -(sample(gx, xs[i:i + 1], ys[i:i + 1])[0] * lx
                   + sample(gy, xs[i:i + 1], ys[i:i + 1])[0] * ly) * size * 6
        k = int(np.clip((0.5 + facing) * len(pal) + r.normal(0, 0.7), 0, len(pal) - 1))
        s = size * (0.6 + 0.8 * r.random())
        c = pal[k] * (0.9 + 0.2 * r.random())
        b.ellipse(xs[i], ys[i], s, s * (0.55 + 0.3 * r.random()), c, alpha)
    return b


def branches(b, seed, x, y, angle, length, width, depth, colour, spread=0.5, shrink=0.72,
             droop=0.0, tips=None):
    """Recursive branching strokes into batch b; tips (a list) collects the
    end points of the smallest twigs."""
    r = np.random.default_rng(seed)

    def grow(x, y, a, l, wd, d):
        segs = 3
        pts = [(x, y)]
        cx, cy, ca = x, y, a
        for _ in range(segs):
            ca += r.normal(0, 0.12) + droop
            cx += np.cos(ca) * l / segs
            cy += np.sin(ca) * l / segs
            pts.append((cx, cy))
        c = rgb(colour) * (0.85 + 0.3 * r.random())
        b.line(pts, max(wd, 0.8), c, 1.0)
        if d == 0:
            if tips is not None:
                tips.append((cx, cy, ca))
            return
        k = 2 + (r.random() < 0.45)
        for i in range(k):
            na = ca + (i - (k - 1) / 2) * spread * 2 / max(k - 1, 1) + r.normal(0, 0.18)
            grow(cx, cy, na, l * shrink * (0.8 + 0.35 * r.random()), wd * 0.68, d - 1)

    grow(x, y, angle, length, width, depth)


def bokeh(seed, n, rmin, rmax, colours, alpha=(0.15, 0.45), mask=None):
    """Batch of soft out-of-focus light discs."""
    r = np.random.default_rng(seed)
    from .paint import scatter
    if mask is None:
        xs, ys = r.random(n) * W, r.random(n) * H
    else:
        xs, ys = scatter(seed + 1, mask, n)
    pal = np.stack([rgb(c) for c in colours])
    b = Batch()
    for i in range(len(xs)):
        rad = rmin + (rmax - rmin) * r.random() ** 2
        c = pal[r.integers(len(pal))]
        a = alpha[0] + (alpha[1] - alpha[0]) * r.random()
        b.ellipse(xs[i], ys[i], rad, rad, c, a)
        b.ellipse(xs[i], ys[i], rad * 0.8, rad * 0.8, np.minimum(c * 1.08, 1), a * 0.5)
    return b


def rock(seed, mask, cell, stops, sun=(-0.5, -0.7, 0.5), dome=60.0, crack=0.45):
    """Faceted stone filling a mask: cells tilted each their own way, dark
    cracks between them, strata and grain. Returns the picture."""
    x, y = coords()
    wx, wy = noise.warp_coords(seed + 1, cell * 0.4, cell * 1.3)
    f1, f2, cid = noise.worley(seed, cell, x=wx, y=wy)
    a = cid * 2 * np.pi * 7.0
    tilt = 0.15 + 0.25 * np.sin(cid * 91.0) ** 2
    base_h = blur(mask, dome * 0.5) * dome
    gy, gx = np.gradient(base_h.astype(np.float32))
    strata = noise.fbm(seed + 2, cell * 0.5, 4, x=x * 0.35, y=y * 2.5)
    grain = noise.fbm(seed + 3, 5, 3)
    n = np.stack([-gx + np.cos(a) * tilt, -gy + np.sin(a) * tilt - (strata - 0.5) * 0.3,
                  np.ones_like(gx)], -1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    l = np.asarray(sun, np.float32)
    lit = np.clip(n @ (l / np.linalg.norm(l)), 0, 1)
    img = ramp(np.clip(cid * 0.5 + strata * 0.5, 0, 1), stops)
    img = img * (0.4 + 0.8 * lit)[..., None] * (0.9 + 0.2 * grain)[..., None]
    cr = 1 - smoothstep(0.8, 4.0, f2 - f1)
    return (img * (1 - crack * cr)[..., None]).astype(np.float32)


def at(line, x):
    """The y of a per-column line at x."""
    return float(np.interp(x, np.arange(len(line)), line))


def plain(seed, y, wobble, stops, far_colour, far=0.35, depth=380.0, scale=75):
    """Open ground from a gently wavering line at y down to the bottom:
    (picture, mask, line); it pales towards far_colour in the distance."""
    _, yy = coords()
    line = y + profile(seed, 400, 3) * wobble
    t = np.clip((yy - y) / depth, 0, 1)
    img = ramp(noise.fbm(seed + 1, scale, 5), stops)
    img = lerp(img, rgb(far_colour), (1 - t) * far)
    return img.astype(np.float32), below(line, 2), line


def acacia(cv, seed, x, y, height, spread):
    """A flat-topped savannah tree; returns the mask of its crown."""
    b = Batch()
    tips = []
    branches(b, seed, x, y, -np.pi / 2 + 0.05, height * 0.5, height * 0.06, 4, "#3a2a1e",
             spread=0.7, shrink=0.78, tips=tips)
    cv.apply(b)
    crown = np.zeros((H, W), np.float32)
    for tx, ty, _ in tips:
        crown = np.maximum(crown, shapes.coverage(shapes.ellipse(tx, ty - 6, spread * 0.4,
                                                                 spread * 0.12), 6))
    cv.apply(foliage(seed + 1, crown, int(crown.sum() / 40), 7,
                     ["#1e2e14", "#2e4420", "#46602c", "#6a7a3a", "#8a8a48"]))
    return crown


def acacias(cv, seed, line, n, height, spread, sink=8):
    """n small acacias scattered along a horizon line; height and spread
    are (least, most) ranges."""
    r = np.random.default_rng(seed)
    for i in range(n):
        x = r.random() * W
        acacia(cv, seed + 1 + i, x, at(line, x) + sink, height[0] + r.random() * (height[1] - height[0]),
               spread[0] + r.random() * (spread[1] - spread[0]))


def crown_dabs(b, r, tips, n, sx, sy, size, colour, alpha=1.0):
    """Leafy dabs clustered round the twig tips of branches() into batch b:
    n per tip, scattered by (sx, sy), sized (w, h) plus up to as much again."""
    for tx, ty, _ in tips:
        for _ in range(n):
            b.ellipse(tx + r.normal(0, sx), ty + r.normal(0, sy), size[0] * (1 + r.random()),
                      size[1] * (1 + r.random()), rgb(colour) * (0.8 + 0.5 * r.random()), alpha)

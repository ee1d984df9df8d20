"""A forest in hoarfrost: white-rimed trees in morning mist, low sun, snow."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, painterly
from motifkit import noise, shapes, light, scenery

SEED = 1003
SUN = (690, 300)


def frosty_tree(cv, seed, x, y, height, trunk_w, bark, frost, fog, conifer=False):
    """One tree: dark limbs with rime on their upper sides and frost crystals
    thick on every twig. fog (0..1) fades it into the mist."""
    r = np.random.default_rng(seed)
    fogc = rgb("#d8e2ee")
    barkc = lerp(rgb(bark), fogc, fog)
    frostc = lerp(rgb(frost), fogc, fog * 0.6)
    if conifer:
        green = lerp(rgb("#1e3428"), fogc, fog)
        tiers = 7 + int(r.integers(3))
        polys, tops = [], []
        for i in range(tiers):
            t0 = i / tiers
            yb = y - height * (0.08 + 0.86 * t0)
            yt = yb - height * 0.2
            span = (height * 0.26 * (1 - t0) ** 0.9 + 10) * (0.8 + 0.4 * r.random())
            droop = span * 0.35
            poly = [(x, yt)]
            for k in range(13):
                u = k / 12
                px = x - span + 2 * span * u + r.normal(0, span * 0.04)
                py = yb - droop * 0.4 + droop * abs(2 * u - 1) ** 1.5 + r.normal(0, 4) \
                    + (k % 2) * span * 0.12
                poly.append((px, py))
            polys.append(poly)
            tops.append((x, yt, yb, span))
        b = Batch()
        b.line([(x, y), (x, y - height)], trunk_w, barkc, 1)
        for poly in polys:
            b.polygon(poly, green * (0.85 + 0.3 * r.random()), 1)
        # Snow lying on each tier.
        for x0, yt, yb, span in tops:
            for k in range(int(span * 0.5)):
                u = r.random() * 2 - 1
                px = x0 + u * span * 0.9
                py = yt + (yb - yt) * abs(u) ** 0.8 + r.normal(0, 5)
                s = (1.5 + r.random() * 4.5) * (1 - fog * 0.5)
                b.ellipse(px, py, s * 1.8, s, frostc * (0.85 + 0.2 * r.random()), 0.9)
        cv.apply(b)
        return
    b = Batch()
    tips = []
    nb = 3 + r.integers(2)
    b.line([(x, y), (x + r.normal(0, 6), y - height * 0.45)], trunk_w, barkc, 1)
    for i in range(nb):
        a = -np.pi / 2 + (i - (nb - 1) / 2) * 0.42 + r.normal(0, 0.12)
        sx = x + r.normal(0, 3)
        sy = y - height * (0.35 + 0.1 * r.random())
        scenery.branches(b, seed + i, sx, sy, a, height * 0.3, trunk_w * 0.6, 6, barkc * 1.0,
                         spread=0.45, shrink=0.74, tips=tips)
    cv.apply(b)
    # Rime: the same limbs again, thinner, a hair higher, in white.
    rime = Batch()
    for kind, pts, width, fill in b.ops:
        if width < 1.2:
            continue
        up = [(px - 0.3, py - width * 0.3) for px, py in pts]
        rime.line(up, width * 0.55, frostc, 0.85)
    cv.apply(rime)
    # Crystals clustered on the twigs.
    f = Batch()
    for tx, ty, ta in tips:
        for _ in range(7):
            d = r.random() * 14
            px = tx - np.cos(ta) * d + r.normal(0, 3)
            py = ty - np.sin(ta) * d + r.normal(0, 3)
            s = (1.5 + r.random() * 2.8) * (1 - fog * 0.4)
            f.ellipse(px, py, s, s, frostc * (0.85 + 0.2 * r.random()), 0.75)
    cv.apply(f)


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    dist = np.hypot(X - SUN[0], (Y - SUN[1]) * 1.2)
    sky = ramp(np.clip(Y / 620, 0, 1), [(0, "#4f73a8"), (0.45, "#9db4d4"), (0.8, "#e4d4cc"),
                                        (1, "#f2d8b8")])
    glow = np.exp(-dist / 280)
    sky = lerp(sky, rgb("#ffe8c0"), glow * 0.85)
    mist = noise.fbm(seed, 200, 5, x=X, y=Y * 2.5)
    sky = lerp(sky, rgb("#e8eef4"), (mist - 0.45).clip(0, 1) * 0.7)
    cv = Canvas(sky)
    # Snow ground: drifts lit gold by the low sun, blue in their hollows.
    horizon = 600 + scenery.profile(seed + 1, 200) * 40
    ground = scenery.below(horizon, 3)
    drift = noise.fbm(seed + 2, 160, 6, x=X, y=Y * 3)
    hgt = drift * 60
    n = light.normals(hgt, 1.0)
    lit = light.diffuse(n, (0.3, -0.9, 0.5), wrap=0.2)
    depth = np.clip((Y - 600) / 300, 0, 1)
    snow = lerp(rgb("#8fa2c8"), rgb("#fff2dc"), lit)
    snow = lerp(snow, rgb("#dfe6f0"), 0.35 * (1 - depth))
    # A trodden path winding towards the sun.
    px = SUN[0] + (Y - 600) * 0.35 + np.sin((Y - 600) / 90) * 60 * depth
    path = np.exp(-((X - px) / (30 + 150 * depth)) ** 2) * ground
    prints = noise.worley(seed + 3, 22, x=X, y=Y * 1.6)[0]
    pathc = lerp(rgb("#b8c4dc"), rgb("#e8dcd0"), lit) * (0.9 + 0.1 * np.clip(prints / 12, 0, 1))[..., None]
    snow = lerp(snow, pathc, path * 0.8)
    cv.paint(ground, snow)
    # Far rows of trees dissolve into the mist; near ones stand dark and crisp.
    rows = [(40, 0.78, 90, 170, 2.5), (22, 0.55, 180, 260, 4), (12, 0.3, 320, 420, 7)]
    for i, (nt, fog, hmin, hmax, tw) in enumerate(rows):
        for k in range(nt):
            x = (k + r.random()) * W / nt
            base = scenery.at(horizon, x) + 6 * i + r.random() * 10
            hgt_t = hmin + r.random() * (hmax - hmin)
            frosty_tree(cv, seed + 100 * i + k, x, base, hgt_t, tw, "#3a3430", "#f8fbff", fog,
                        conifer=(r.random() < 0.35))
        veil = 0.22 * (2 - i) / 2
        cv.paint(np.clip(1 - Y / 900, 0, 1) * veil + 0.02, rgb("#e2e6ee"))
    # Long blue shadows of the near trees on the snow.
    near = [(150, 880, 720, 34), (1010, 860, 760, 28), (420, 830, 560, 18), (880, 815, 520, 16)]
    for (x, y, hgt_t, tw) in near:
        shadow = shapes.coverage(shapes.capsule(x, y, x + (x - SUN[0]) * 0.6, H + 40, tw * 0.6,
                                                tw * 1.5), 8)
        cv.img = lerp(cv.img, cv.img * rgb("#8494c0"), shadow * ground * 0.6)
    for j, (x, y, hgt_t, tw) in enumerate(near):
        frosty_tree(cv, seed + 900 + j, x, y, hgt_t, tw, "#2a2220", "#ffffff", 0.0)
        heap = shapes.coverage(shapes.ellipse(x, y + 6, tw * 2.4, tw * 0.6), 3)
        cv.paint(heap, rgb("#eef2f8"))
    # Frosted grass and reeds standing out of the snow in front.
    b = Batch()
    for _ in range(260):
        x0 = r.random() * W
        y0 = 700 + r.random() * 210
        if abs(x0 - (SUN[0] + (y0 - 600) * 0.35)) < 90:
            continue
        for k in range(5):
            ln = (20 + r.random() * 50) * (y0 / 900)
            a = -np.pi / 2 + r.normal(0, 0.35)
            c = rgb("#8a6a40") if r.random() < 0.5 else rgb("#f4f2f0")
            b.line([(x0 + k * 2, y0), (x0 + k * 2 + np.cos(a) * ln, y0 + np.sin(a) * ln)],
                   1.6 + r.random(), c * (0.8 + 0.3 * r.random()), 0.9)
            b.ellipse(x0 + k * 2 + np.cos(a) * ln, y0 + np.sin(a) * ln, 2.5, 2.5,
                      rgb("#ffffff"), 0.8)
    cv.apply(b)
    # Sun through the branches, and glittering snow.
    cv.glow(np.exp(-dist / 90) * 0.5 + np.exp(-dist / 25) * 0.5, "#fff2d0")
    b = Batch()
    xs, ys = r.random(900) * W, 620 + r.random(900) ** 0.7 * 280
    for x, y in zip(xs, ys):
        b.ellipse(x, y, 1.4, 1.4, rgb("#ffffff"), 0.9)
    cv.apply(b)
    return painterly(cv.img, seed, scale=0.9)

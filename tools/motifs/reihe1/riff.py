"""A coral reef: brain and branching corals, sea fans, anemones with clownfish
and reef fish."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, light, scenery
from reihe1.fische import fish, water_background

SEED = 1009


def dome(cv, seed, cx, cy, rx, ry, cols, pattern="brain"):
    """A rounded coral head with a surface pattern."""
    X, Y = coords()
    d = shapes.ellipse(cx, cy, rx, ry)
    d = shapes.intersect(d, shapes.halfplane(cx, cy + ry * 0.55, 0, 1))
    m = shapes.coverage(d, 1.2)
    wx, wy = noise.warp_coords(seed, 18, 40)
    if pattern == "brain":
        v = noise.fbm(seed + 1, 30, 3, x=wx, y=wy)
        groove = np.abs(np.sin(v * 40))
        pat = smoothstep(0.15, 0.5, groove)
    else:  # polyps
        f1, f2, _ = noise.worley(seed + 2, 9, x=wx, y=wy)
        pat = smoothstep(0.5, 4.0, f2 - f1) * (1 - np.exp(-(f1 / 2.5) ** 2) * 0.6)
    alb = ramp(np.clip(pat * 0.8 + (noise.fbm(seed + 3, 50, 3) - 0.5) * 0.5, 0, 1), cols)
    hgt = light.height_from_sdf(d, max(rx, ry) * 0.8) + pat * 4
    col = light.shade(alb, light.normals(hgt, 1.0), light=(0.2, -0.9, 0.5), ambient=0.45,
                      strength=0.75)
    cv.img = cv.img * (1 - 0.35 * light.cast_shadow(m, 6, 14, 14))[..., None]
    cv.paint(m, col)


def staghorn(cv, seed, x, y, size, colour, tip):
    r = np.random.default_rng(seed)
    b = Batch()
    tips = []
    for k in range(5):
        a = -np.pi / 2 + (k - 2) * 0.45 + r.normal(0, 0.1)
        scenery.branches(b, seed + k, x + r.normal(0, size * 0.1), y, a, size * 0.45,
                         size * 0.14, 3, colour, spread=0.5, shrink=0.75, tips=tips)
    # Thick rounded branches: widen every stroke.
    for i, (kind, pts, width, fill) in enumerate(b.ops):
        b.ops[i] = (kind, pts, max(width, size * 0.05), fill)
    shadow = Batch()
    for kind, pts, width, fill in b.ops:
        shadow.line([(px + 4, py + 6) for px, py in pts], width * 1.1, (0.02, 0.08, 0.15), 0.3)
    cv.apply(shadow)
    cv.apply(b)
    hl = Batch()
    for kind, pts, width, fill in b.ops:
        hl.line([(px - width * 0.2, py - width * 0.2) for px, py in pts], width * 0.35,
                np.minimum(np.array(fill[:3]) / 255 * 1.35, 1), 0.6)
    for tx, ty, ta in tips:
        hl.ellipse(tx, ty, size * 0.04, size * 0.04, rgb(tip), 0.95)
    cv.apply(hl)


def fan(cv, seed, x, y, size, colour, lean=0.0):
    """A sea fan: a lace of thin branches spreading in a plane."""
    b = Batch()
    scenery.branches(b, seed, x, y, -np.pi / 2 + lean, size * 0.3, size * 0.025, 7, colour,
                     spread=0.35, shrink=0.8)
    cv.apply(b)


def anemone(cv, seed, x, y, size, colour, tip):
    r = np.random.default_rng(seed)
    b = Batch()
    for k in range(140):
        a = -np.pi / 2 + r.normal(0, 0.9)
        ln = size * (0.5 + 0.5 * r.random())
        bend = r.normal(0, 0.4)
        x0 = x + r.normal(0, size * 0.25)
        pts = [(x0, y)]
        px, py, aa = x0, y, a
        for s in range(5):
            aa += bend * 0.2
            px += np.cos(aa) * ln / 5
            py += np.sin(aa) * ln / 5
            pts.append((px, py))
        c = rgb(colour) * (0.75 + 0.45 * r.random())
        b.line(pts, size * 0.05, c, 0.9)
        b.ellipse(px, py, size * 0.03, size * 0.03, rgb(tip), 0.9)
    cv.apply(b)


def clownfish(cv, seed, x, y, L, angle, flip=False):
    k = fish(cv, seed, x, y, L, angle, ("#c84a08", "#f07818", "#f8a040"), deep=0.24,
             stripes=None, flip=flip, fin="#f06010")
    # The white bars edged in black.
    X, Y = coords()
    ca, sa = np.cos(angle), np.sin(angle)
    u = (X - x) * ca + (Y - y) * sa
    v = -(X - x) * sa + (Y - y) * ca
    body = shapes.ellipse(0.02 * L, 0, 0.36 * L, 0.24 * L, 0, u, v)
    m = shapes.coverage(body, 1)
    for bu in (0.2, 0.0, -0.22):
        uu = bu * L * (-1 if False else 1)
        curve = uu + 0.05 * L * (v / (0.24 * L)) ** 2
        bar = np.exp(-((u - curve) / (0.035 * L)) ** 4)
        edge = np.exp(-((np.abs(u - curve) - 0.045 * L) / (0.012 * L)) ** 2)
        cv.paint(m * edge, rgb("#1a0e08"), 0.85)
        cv.paint(m * bar, rgb("#f8f4f0"), 0.95)
    return k


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    cv = Canvas(water_background(seed, top="#60c8e0", mid="#2a90c0", deep="#16507a"))
    # Distant reef shapes in the blue.
    far = 430 + scenery.profile(seed + 1, 120, 5) * 110
    fm = scenery.below(far, 4)
    cv.paint(fm, lerp(ramp(noise.fbm(seed + 2, 40, 4), [(0, "#3a6a8a"), (1, "#5a8aa0")]),
                      rgb("#2a80b0"), 0.35))
    for i in range(30):
        x = r.random() * W
        yb = scenery.at(far, x) + 20
        fan(cv, seed + 10 + i, x, yb, 80 + r.random() * 80, rgb("#4a7a98") * (0.9 + 0.2 * r.random()),
            r.normal(0, 0.3))
    keep = np.zeros((H, W), np.float32)
    for i in range(30):
        k = fish(cv, seed + 500 + i, r.random() * W, 60 + r.random() * 330, 40 + r.random() * 30,
                 r.normal(0, 0.2), ("#2a4a7a", "#6a9ac8", "#c8e0f0"), depth=0.55, fin="#88b0d0",
                 flip=r.random() < 0.5)
    # The reef floor in front: rock with corals of many kinds.
    near = 560 + scenery.profile(seed + 3, 150, 5) * 90
    nm = scenery.below(near, 2)
    rock = ramp(noise.fbm(seed + 4, 30, 5), [(0, "#5a4a48"), (0.5, "#8a6a5a"), (1, "#a88a70")])
    rock = light.shade(rock, light.normals(noise.fbm(seed + 5, 20, 5) * 30, 1.0),
                       light=(0.2, -0.9, 0.5), ambient=0.5)
    cv.paint(nm, rock)
    for i in range(10):
        x = r.random() * W
        yb = scenery.at(near, x) + 30
        fan(cv, seed + 60 + i, x, yb, 160 + r.random() * 120,
            rgb(["#a83a6a", "#d86a3a", "#8a3ab0"][i % 3]), r.normal(0, 0.35))
    placements = [
        ("dome", 150, 700, 170, 110, [(0, "#6a7a30"), (0.5, "#a8a848"), (1, "#d8d070")], "brain"),
        ("stag", 420, 660, 230, "#c8508a", "#f8c0e0"),
        ("dome", 700, 760, 150, 100, [(0, "#8a4a2a"), (0.5, "#c87a4a"), (1, "#f0b080")], "polyps"),
        ("anem", 960, 690, 160, "#c8a0d8", "#f8e8ff"),
        ("stag", 1110, 640, 200, "#d89030", "#f8e0a0"),
        ("dome", 520, 860, 200, 90, [(0, "#4a6a7a"), (0.5, "#6a9aa8"), (1, "#a8d0d0")], "brain"),
        ("stag", 60, 880, 180, "#8a5ac8", "#e0c8f8"),
        ("dome", 1000, 880, 210, 100, [(0, "#7a2a3a"), (0.5, "#b8485a"), (1, "#f08090")], "polyps"),
        ("anem", 300, 850, 150, "#70d0a0", "#e8fff0"),
        ("stag", 820, 900, 170, "#e06040", "#f8c0a0"),
    ]
    for i, p in enumerate(placements):
        if p[0] == "dome":
            _, x, y, rx, ry, cols, pat = p
            dome(cv, seed + 100 + i, x, y, rx, ry, cols, pat)
        elif p[0] == "stag":
            _, x, y, size, c, tip = p
            staghorn(cv, seed + 100 + i, x, y, size, c, tip)
        else:
            _, x, y, size, c, tip = p
            anemone(cv, seed + 100 + i, x, y, size, c, tip)
    # Clownfish at home in their anemones; reef fish over the corals.
    for (x, y, L, a, fl) in ((930, 600, 110, 0.2, False), (1010, 640, 90, -0.3, True),
                             (290, 770, 100, -0.1, False)):
        keep = np.maximum(keep, clownfish(cv, seed + 200 + int(x), x, y, L, a, fl))
    reef_fish = [(620, 440, 200, -0.15, ("#1a2a8a", "#2a60d8", "#f0e040"), "#f0d020", None),
                 (260, 470, 170, 0.1, ("#d8c020", "#f8e040", "#f8f0a0"), "#202020", "bars"),
                 (820, 300, 150, -0.3, ("#6a1a5a", "#d84a8a", "#f8c0d8"), "#f8e060", "line"),
                 (1080, 420, 130, 0.2, ("#104a4a", "#20b0a0", "#c0f0e0"), "#f8a0c0", None)]
    for i, (x, y, L, a, cols, fin, st) in enumerate(reef_fish):
        keep = np.maximum(keep, fish(cv, seed + 300 + i, x, y, L, a, cols, deep=0.26, stripes=st,
                                     fin=fin, flip=(i % 2 == 1)))
    # A starfish and urchins on the rock.
    b = Batch()
    sx, sy = 640, 640
    pts = []
    for k in range(10):
        a = -np.pi / 2 + k * np.pi / 5
        rad = 44 if k % 2 == 0 else 16
        pts.append((sx + np.cos(a) * rad, sy + np.sin(a) * rad))
    b.polygon(pts, rgb("#e05a30"), 1)
    for ux, uy in ((1180, 760), (880, 700), (40, 620)):
        for k in range(40):
            a = k * np.pi * 2 / 40
            b.line([(ux, uy), (ux + np.cos(a) * 26, uy + np.sin(a) * 22)], 1.5, rgb("#1a1020"), 0.9)
        b.ellipse(ux, uy, 12, 10, rgb("#2a1a30"), 1)
    cv.apply(b)
    b = Batch()
    for _ in range(90):
        x, y = 560 + r.normal(0, 30), r.random() * 600
        s = 2 + r.random() * 5
        b.ellipse(x, y, s, s, rgb("#d8f4ff"), 0.35)
    cv.apply(b)
    return painterly(cv.img, seed, keep=keep)

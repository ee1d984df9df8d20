"""A misty landscape at dawn: hills fading into fog, a river, a lone tree."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, scenery

SEED = 1004
SUN = (820, 330)


def tree_row(b, seed, line, colour, count, hmin, hmax, x0=0, x1=W, poplar=0.3):
    """Rounded crowns and tall poplars standing on a ridge line."""
    r = np.random.default_rng(seed)
    for _ in range(count):
        x = x0 + r.random() * (x1 - x0)
        y = scenery.at(line, x) + 3
        h = hmin + r.random() * (hmax - hmin)
        c = rgb(colour) * (0.9 + 0.2 * r.random())
        b.line([(x, y), (x, y - h * 0.4)], max(1.5, h * 0.06), c, 1)
        if r.random() < poplar:
            b.ellipse(x, y - h * 0.6, h * 0.13, h * 0.45, c, 1)
        else:
            for k in range(5):
                b.ellipse(x + r.normal(0, h * 0.15), y - h * (0.55 + 0.2 * r.random()),
                          h * (0.2 + 0.12 * r.random()), h * (0.18 + 0.1 * r.random()), c, 1)


def river_x(y):
    t = np.clip((y - 600) / 300, 0, 1)
    return 600 + np.sin((y - 600) / 55) * 150 * t ** 0.8 - (y - 600) * 0.3


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    dist = np.hypot(X - SUN[0], (Y - SUN[1]) * 1.6)
    sky = scenery.sky(seed, [(0, "#4a4f80"), (0.35, "#9a7aa0"), (0.7, "#e8a088"), (1, "#f8d098")],
                      cloud_cover=0.5, cloud_scale=200, cloud_colour="#ffc8a0",
                      shade_colour="#7a6488", sun=(SUN[0] / W, SUN[1] / H), horizon=360,
                      stretch=3.0)
    sky = lerp(sky, rgb("#fff0c0"), np.exp(-dist / 160) * 0.9)
    # High thin streaks of cloud, lit pink from below, and a cooler west.
    cirrus = noise.fbm(seed + 5, 120, 6, x=X * 0.4 + Y * 0.3, y=Y * 4.0)
    top = 1 - smoothstep(80, 260, Y)
    sky = lerp(sky, rgb("#f0a8b8"), smoothstep(0.55, 0.8, cirrus) * top * 0.7)
    sky = lerp(sky, rgb("#3a4a7a"), (1 - X / W)[..., None].repeat(1, 2)[..., 0] * top * 0.25)
    cv = Canvas(sky)
    b = Batch()
    for _ in range(9):
        bx, by = 250 + r.random() * 500, 120 + r.random() * 120
        s = 6 + r.random() * 6
        b.line([(bx - s, by - s * 0.4), (bx, by), (bx + s, by - s * 0.5)], 2, rgb("#2a2438"), 0.9)
    cv.apply(b)
    cv.glow(np.exp(-dist / 30), "#fff8e0")
    # Hills from far to near, each lighter and more veiled the further it lies.
    layers = [
        (330, 40, 300, "#9a86a8", 0.55, 26, "#8a7898"),
        (400, 60, 240, "#7a7fa0", 0.45, 22, "#6a7090"),
        (470, 70, 200, "#5f7a88", 0.35, 18, "#4e6878"),
        (545, 80, 180, "#4c6a5c", 0.2, 14, "#3e5a4a"),
    ]
    fogc = rgb("#f0d8cc")
    for i, (base, amp, scale, col, veil, ntrees, tcol) in enumerate(layers):
        line = base - scenery.profile(seed + 10 + i, scale, 5) * amp
        m = scenery.below(line, 1.5)
        t = np.clip((Y - line[None, :]) / 200, 0, 1)
        tex = noise.fbm(seed + 20 + i, 40, 5)
        fields = noise.fbm(seed + 30 + i, 90, 3, x=X, y=Y * 3)
        hill = rgb(col) * (0.85 + 0.25 * tex + 0.15 * (fields - 0.5))[..., None]
        hill = lerp(hill, fogc, veil + 0.25 * (1 - t) * (i < 2))
        # The sunward slopes catch a warm rim.
        hill = lerp(hill, rgb("#f0b890"), np.exp(-np.abs(X - SUN[0]) / 300) * (1 - t) * 0.3)
        cv.paint(m, hill)
        b = Batch()
        tree_row(b, seed + 40 + i, line, tcol, ntrees * 2, 14 + i * 8, 26 + i * 16)
        cv.apply(b)
        cv.img = lerp(cv.img, lerp(cv.img, fogc, 0.3 + 0.1 * i), m * 0 + 0.0)
        # A bank of fog lying in the valley in front of this hill.
        fy = base + 20 + i * 10
        band = np.exp(-((Y - fy) / (18 + i * 6)) ** 2)
        wisp = noise.fbm(seed + 50 + i, 150, 5, x=X, y=Y * 4)
        cv.paint(band * smoothstep(0.3, 0.75, wisp), lerp(rgb("#fff4ec"), rgb("#e0c8d8"), 0.3 * i),
                 0.85)
    # Meadow in front with the river winding through it.
    line = 600 - scenery.profile(seed + 60, 260, 4) * 30
    m = scenery.below(line, 2)
    t = np.clip((Y - 600) / 300, 0, 1)
    grass = ramp(noise.fbm(seed + 61, 60, 5), [(0, "#2e4628"), (0.5, "#4a6438"), (1, "#7a7c48")])
    grass = lerp(lerp(grass, fogc, (1 - t) * 0.35), rgb("#c89a70"), np.exp(-np.abs(X - SUN[0]) / 250) * (1 - t) * 0.3)
    cv.paint(m, grass)
    cx = river_x(Y)
    rw = 12 + 190 * t ** 1.4
    river = np.exp(-((X - cx) / rw) ** 4) * m * smoothstep(0, 20, Y - 600)
    refl = scenery.water(seed + 62, cv.img, 600, 900, "#8a90b0", ripple=4)
    bank = np.exp(-((np.abs(X - cx) - rw * 0.95) / (3 + 6 * t)) ** 2)
    cv.paint(river, lerp(refl, rgb("#f0c8b0"), 0.15))
    cv.paint(bank * m, rgb("#3a3428"), 0.6)
    # Banks: reeds along the river, grass blades all over the meadow.
    cv.apply(scenery.meadow_blades(seed + 63, m * (1 - river), 9000, 900, 600,
                                   ["#3a5430", "#5a7040", "#8a8450", "#a89068", "#6a5a48"],
                                   length_near=46, length_far=5, width_near=3.0))
    b = Batch()
    for _ in range(220):
        y = 620 + r.random() ** 0.8 * 280
        x = float(river_x(y))
        side = 1 if r.random() < 0.5 else -1
        x += side * (12 + 190 * ((y - 600) / 300) ** 1.4) * (0.9 + 0.3 * r.random())
        ln = 10 + 60 * (y - 600) / 300
        b.line([(x, y), (x + r.normal(0, 5), y - ln)], 1.5 + 2 * (y - 600) / 300,
               rgb("#3e4a2c") * (0.8 + 0.4 * r.random()), 0.9)
    cv.apply(b)
    # Wildflowers catching the first light.
    b = Batch()
    for _ in range(400):
        y = 640 + r.random() ** 0.7 * 260
        x = r.random() * W
        if abs(x - river_x(y)) < 12 + 200 * ((y - 600) / 300) ** 1.4:
            continue
        s = 1.5 + 4 * (y - 600) / 300
        c = rgb(["#f0e8d0", "#e8b0c0", "#f0d060", "#c0a0e0"][r.integers(4)])
        b.ellipse(x, y, s, s * 0.8, c, 0.85)
    cv.apply(b)
    # A lone old tree on the left, dark against the mist.
    b = Batch()
    tips = []
    scenery.branches(b, seed + 70, 170, 780, -np.pi / 2 - 0.08, 170, 26, 6, "#231c1c",
                     spread=0.55, shrink=0.72, tips=tips)
    cv.apply(b)
    b = Batch()
    scenery.crown_dabs(b, r, tips, 9, 12, 10, (9, 6), "#2a3424", 0.8)
    cv.apply(b)
    # Morning mist drifting low over everything.
    wisp = noise.fbm(seed + 80, 220, 5, x=X, y=Y * 3)
    low = np.exp(-((Y - 610) / 70) ** 2)
    cv.paint(low * smoothstep(0.35, 0.8, wisp), rgb("#fbece4"), 0.6)
    return painterly(cv.img, seed)

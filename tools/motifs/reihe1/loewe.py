"""A lion drinking at a waterhole under the full moon."""
import numpy as np

from motifkit import (W, H, Canvas, Batch, blur, coords, lerp, ramp, rgb, smoothstep, painterly,
                      sample, hair)
from motifkit import noise, shapes, light, scenery, creatures

SEED = 1015
MOON = (930, 170)
WATER = 620

LION = [
    ("chain", "farleg", [(112, -120, 36), (150, -60, 24), (196, -18, 19), (236, -10, 19)]),
    ("chain", "farhind", [(-140, -105, 38), (-95, -50, 24), (-140, -20, 18), (-100, -10, 17)]),
    ("ellipse", "barrel", -20, -138, 150, 68, 0.06),
    ("ellipse", "rump", -150, -140, 80, 74, 0.0),
    ("ellipse", "thigh", -132, -105, 74, 62, 0.5),
    ("ellipse", "shoulder", 100, -160, 74, 84, -0.4),
    ("chain", "neck", [(150, -165, 62), (205, -100, 50)]),
    ("ellipse", "head", 240, -66, 60, 52, 0.7),
    ("chain", "muzzle", [(262, -44, 36), (290, -18, 28), (296, -12, 26)]),
    ("chain", "ear", [(214, -116, 14), (206, -128, 10)]),
    ("chain", "hind", [(-155, -100, 40), (-105, -46, 26), (-152, -18, 19), (-110, -8, 18)]),
    ("chain", "leg", [(128, -118, 40), (172, -58, 27), (222, -14, 22), (262, -8, 22)]),
]


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    # Night sky: deep blue with a band of stars, moonlit clouds.
    dist = np.hypot(X - MOON[0], Y - MOON[1])
    sky = ramp(np.clip(Y / 560, 0, 1), [(0, "#0c1030"), (0.5, "#1c2858"), (1, "#3a4a78")])
    band = np.exp(-(((X * 0.5 + Y) - 520) / 160) ** 2)
    neb = noise.fbm(seed, 80, 5)
    sky = lerp(sky, rgb("#5a5a90"), band * neb * 0.6)
    sky = lerp(sky, rgb("#8a90c0"), np.exp(-dist / 160) * 0.7)
    cv = Canvas(sky)
    b = Batch()
    for _ in range(900):
        x, y = r.random() * W, r.random() * 560
        big = r.random() ** 6
        b.ellipse(x, y, 0.8 + big * 2.2, 0.8 + big * 2.2, rgb(["#ffffff", "#fff0d0", "#d0e0ff"][r.integers(3)]),
                  0.5 + 0.5 * r.random())
    cv.apply(b)
    cl = noise.fbm(seed + 1, 200, 6, x=X, y=Y * 2.5)
    clouds = smoothstep(0.55, 0.75, cl) * (Y < 520)
    lit = np.clip(1 - dist / 500, 0, 1)
    cv.paint(clouds, lerp(rgb("#2a3060"), rgb("#c8c8e0"), lit * 0.9 + 0.1), 0.85)
    moon = shapes.circle(MOON[0], MOON[1], 62)
    mm = shapes.coverage(moon, 1)
    maria = noise.fbm(seed + 2, 25, 4)
    cv.paint(mm, ramp(maria, [(0, "#c8c0a8"), (0.5, "#f0ead8"), (1, "#fffaf0")]))
    cv.glow(np.exp(-np.clip(moon, 0, None) / 40) * (1 - mm) * 0.35, "#b0b8e0")
    # Far hills and acacias in silhouette against the sky.
    ridge = 470 + scenery.profile(seed + 3, 260, 4) * 60
    hm = scenery.below(ridge, 2)
    cv.paint(hm, ramp(noise.fbm(seed + 4, 50, 4), [(0, "#141a30"), (1, "#283250")]))
    for i, x in enumerate((120, 420, 700, 1100)):
        yb = scenery.at(ridge, x) + 20
        b = Batch()
        tips = []
        scenery.branches(b, seed + 10 + i, x, yb, -np.pi / 2, 60 + 30 * (i % 2), 8, 4, "#0c1020",
                         spread=0.7, shrink=0.8, tips=tips)
        cv.apply(b)
        b = Batch()
        scenery.crown_dabs(b, r, tips, 12, 22, 5, (10, 4), "#0e1424")
        cv.apply(b)
    # Moonlit bank of dry grass down to the water.
    bank = scenery.below(520 + scenery.profile(seed + 5, 300, 4) * 30, 2)
    grass = ramp(noise.fbm(seed + 6, 50, 5), [(0, "#2a2a30"), (0.5, "#4a4a48"), (1, "#6a6450")])
    cv.paint(bank, grass)
    cv.apply(scenery.meadow_blades(seed + 7, bank * (Y < WATER), 6000, WATER, 520,
                                   ["#3a3a3a", "#5a5648", "#7a7058", "#4a4e5a"], length_near=38,
                                   length_far=8, width_near=2.2))
    # The lion, crouched at the edge, drinking.
    x0, y0, s, f = 560, WATER + 8, 1.15, 1
    tf, near, far, lx, ly = creatures.figure(LION, x0, y0, s, f, 12)
    ld = (0.6, -0.7, 0.45)
    creatures.tail(cv, r, tf, [(-225, -150), (-280, -120), (-310, -70), (-292, -22)], 9 * s,
                   "#8a6a40", "#2a1a10", 34 * s, lean=0.3, tuft_width=3 * s)
    coat = ramp(noise.fbm(seed + 8, 40, 4), [(0, "#8a6038"), (0.5, "#a87a48"), (1, "#c89858")])
    coat = lerp(coat, rgb("#d8c0a0"), smoothstep(-90, -40, ly) * (lx > 150) * 0.4)
    # A darker line along the back, muscles picked out in light and shade.
    coat = lerp(coat, rgb("#6a4826"), smoothstep(-150, -215, ly) * 0.5)
    creatures.paint_body(cv, far, coat * 0.6, depth=30 * s, lightdir=ld, ambient=0.35)
    d, m = creatures.paint_body(cv, near, coat, depth=60 * s, lightdir=ld, ambient=0.3,
                                strength=0.95, rim_light=0.4, rim_colour=(0.7, 0.8, 1.0), shine=0.08)
    creatures.coat(cv, seed + 9, d, near, f, int(9000 * s * s), 8 * s, 1.5 * s, alpha=0.45)
    # The mane: a shaggy mass around head and neck, darker towards the shoulders.
    mane_d = shapes.smooth_union(20 * s, shapes.ellipse(*tf(205, -92), 80 * s, 92 * s, -0.7),
                                 shapes.ellipse(*tf(160, -150), 64 * s, 74 * s, -0.4))
    mane_d = shapes.subtract(mane_d, shapes.ellipse(*tf(262, -42), 46 * s, 38 * s, 0.7), 8 * s)
    mane_m = shapes.coverage(mane_d, 4)
    mane_c = ramp(noise.fbm(seed + 10, 20, 4), [(0, "#4a2a14"), (0.5, "#7a5028"), (1, "#b88a48")])
    mane_c = lerp(mane_c, rgb("#3a2210"), smoothstep(150, 60, lx) * 0.5)
    cv.paint(mane_m, light.shade(mane_c, light.normals(light.height_from_sdf(mane_d, 50 * s)),
                                 light=ld, ambient=0.4, rim_light=0.3, rim_colour=(0.7, 0.8, 1.0)))
    gy, gx = np.gradient(blur(shapes.ellipse(*tf(262, -42), 10, 10), 2))
    radial = np.arctan2(gy, gx).astype(np.float32)
    hair(cv, seed + 11, shapes.coverage(mane_d + 4, 10), 7000, radial, 26 * s, 3 * s, jitter=0.2,
         alpha=0.75, light=0.25, curl=0.4)
    # Face: pale muzzle and chin, dark nose, the ear standing out of the mane.
    muzzle = near.part_mask("muzzle", 5 * s) * shapes.coverage(d + 2, 2)
    cv.paint(muzzle * smoothstep(255, 290, lx), rgb("#e0d0b0"), 0.45)
    bridge = shapes.coverage(shapes.capsule(*tf(246, -82), *tf(290, -30), 9 * s, 7 * s), 6)
    cv.glow(bridge * 0.12, "#c8d0f0")
    nx, ny = tf(297, -18)
    cv.paint(shapes.coverage(shapes.ellipse(nx, ny, 11 * s, 8 * s, 0.6), 1.5), rgb("#2a1610"))
    ear = shapes.circle(*tf(214, -124), 15 * s)
    cv.paint(shapes.coverage(ear, 1.5), light.shade(coat * 0.9, light.normals(light.height_from_sdf(ear, 10 * s)),
                                                     light=ld, ambient=0.35, rim_light=0.3))
    cv.paint(shapes.coverage(ear + 6 * s, 2), rgb("#2a1a10"), 0.7)
    b = Batch()
    ex, ey = tf(250, -70)
    b.line([(ex - 8 * s, ey - 3 * s), (ex + 8 * s, ey + 3 * s)], 3 * s, rgb("#1a1008"), 1)
    for k in range(6):
        wx, wy = tf(282 + (k % 3) * 6, -26 + (k // 3) * 8)
        b.line([(wx, wy), (wx + 34 * s, wy + (k - 2.5) * 6 * s)], 1.2 * s, rgb("#e0d8c8"), 0.7)
    cv.apply(b)
    keep = shapes.coverage(shapes.circle(ex, ey, 12 * s), 4)
    # Water: moon and lion mirrored, rings where the tongue laps.
    wm = smoothstep(WATER - 0.5, WATER + 0.5, Y)
    rip = (noise.fbm(seed + 12, 16, 3, x=X * 0.35, y=Y * 3) - 0.5) * 18
    src = np.clip(2 * WATER - Y, 0, H - 1)
    refl = sample(cv.img, X + rip, src)
    water = lerp(refl * rgb("#a0a8d0"), rgb("#1a2448"), 0.15 + 0.2 * np.clip((Y - WATER) / 280, 0, 1))
    wav = noise.fbm(seed + 13, 12, 3, x=X * 0.3, y=Y * 3)
    glint = np.exp(-np.abs(X - MOON[0]) / 90) * smoothstep(0.5, 0.8, wav)
    water = water * (0.85 + 0.3 * wav)[..., None] + glint[..., None] * rgb("#d0d8f0") * 0.7
    cv.paint(wm, water)
    for k in range(4):
        ring = np.abs(shapes.ellipse(nx + 6, WATER + 6, (30 + k * 34) * s, (5 + k * 6) * s))
        cv.paint(np.exp(-(ring / 2.0) ** 2) * wm, rgb("#c0c8e0"), 0.55 - k * 0.1)
    # Moonlit ripple lines all over the water, and floating leaves.
    b = Batch()
    for _ in range(1400):
        y = WATER + 6 + r.random() ** 0.8 * (H - WATER)
        x = r.random() * W
        t = (y - WATER) / (H - WATER)
        ln = 6 + 40 * t * r.random()
        near_moon = np.exp(-abs(x - MOON[0]) / 200)
        c = lerp(rgb("#5a6a9a"), rgb("#d8e0f8"), near_moon * r.random())
        b.line([(x, y), (x + ln, y + r.normal(0, 0.5))], 1 + 2 * t, c, 0.35 + 0.4 * near_moon)
    for _ in range(26):
        x, y = r.random() * 700, WATER + 60 + r.random() * 220
        sz = 10 + 24 * (y - WATER) / 280
        b.ellipse(x, y, sz, sz * 0.35, rgb("#1e3a2a") * (0.8 + 0.5 * r.random()), 0.95)
        b.ellipse(x - sz * 0.3, y - sz * 0.1, sz * 0.4, sz * 0.1, rgb("#6a8a9a"), 0.6)
    cv.apply(b)
    # Reeds at the water's edge on the left and right.
    b = Batch()
    for _ in range(160):
        x = r.random() * 300 if r.random() < 0.5 else 900 + r.random() * 300
        y = WATER + 4 + r.random() * 30
        ln = 60 + r.random() * 110
        a = -np.pi / 2 + r.normal(0, 0.15)
        b.line([(x, y), (x + np.cos(a) * ln, y + np.sin(a) * ln)], 2.5, rgb("#2a2c28") * (0.8 + 0.5 * r.random()), 1)
        if r.random() < 0.3:
            b.ellipse(x + np.cos(a) * ln, y + np.sin(a) * ln, 3, 9, rgb("#3a2a20"), 1)
    cv.apply(b)
    return painterly(cv.img, seed, keep=keep)

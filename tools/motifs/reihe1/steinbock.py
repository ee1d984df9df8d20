"""An ibex with great ridged horns resting on a rock high above an alpine valley."""
import numpy as np

from motifkit import W, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, light, scenery, creatures

SEED = 1010

IBEX = [
    ("chain", "farleg", [(120, -50, 24), (175, -18, 14), (230, -8, 10)]),
    ("ellipse", "barrel", 0, -78, 160, 66, -0.03),
    ("ellipse", "chest", 115, -92, 72, 74, -0.25),
    ("ellipse", "rump", -118, -80, 70, 66, 0.05),
    ("ellipse", "thigh", -90, -56, 66, 44, 0.15),
    ("chain", "neck", [(125, -118, 50), (168, -180, 36), (184, -214, 30)]),
    ("ellipse", "skull", 200, -228, 38, 29, 0.45),
    ("chain", "face", [(204, -226, 27), (248, -190, 18), (260, -178, 16)]),
    ("chain", "ear", [(182, -244, 10), (152, -252, 4)]),
    ("chain", "leg", [(140, -48, 28), (200, -22, 16), (262, -12, 11)]),
    ("chain", "hindfoot", [(-120, -36, 24), (-30, -14, 15), (10, -10, 12)]),
]


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    sky = scenery.sky(seed, [(0, "#2e62b0"), (0.7, "#8ab0d8"), (1, "#d0dcea")], cloud_cover=0.45,
                      horizon=420, sun=(0.2, 0.1))
    cv = Canvas(sky)
    # Ranges behind ranges across the valley.
    for i, (base, amp, scale, stops, snow, hz) in enumerate((
            (330, 190, 150, [(0, "#8a8aa0"), (1, "#6a7088")], 0.45, 0.45),
            (430, 170, 120, [(0, "#6a6a78"), (1, "#4a5a60")], 0.38, 0.28),
            (560, 150, 100, [(0, "#5a5a58"), (1, "#3a4a3a")], None, 0.12))):
        top = base - scenery.profile(seed + 10 + i, scale, 4) * amp
        mts, mm = scenery.mountains(seed + 20 + i, top, base + 40, stops, snow=snow, rough=0.6)
        if snow is None:
            forest = smoothstep(0.55, 0.7, noise.fbm(seed + 30, 20, 4)) * smoothstep(-60, 40, Y - top[None, :] - 60)
            mts = lerp(mts, ramp(noise.fbm(seed + 31, 8, 3), [(0, "#1e3422"), (1, "#3a5a34")]), forest * 0.8)
        cv.paint(mm, scenery.haze(mts, hz, "#b8c8e0"))
        veil = np.exp(-((Y - base - 30) / 50) ** 2)
        cv.paint(veil * smoothstep(0.4, 0.8, noise.fbm(seed + 40 + i, 160, 4, x=X, y=Y * 3)),
                 rgb("#e8eef6"), 0.5)
    # The rock the ibex rests on, and boulders in front.
    rock_pts = shapes.spline([(-40, 640), (120, 600), (300, 560), (520, 540), (760, 548), (960, 590),
                              (1120, 620), (1240, 640), (1240, 940), (-40, 940)], closed=True)
    rm = shapes.polygon_mask(rock_pts)
    rock = scenery.rock(seed + 50, rm, 150, [(0, "#6a6460"), (0.4, "#8a847c"), (0.7, "#a8a094"),
                                            (1, "#c0b8aa")], dome=160, crack=0.35)
    f1, f2, _ = noise.worley(seed + 50, 150, *noise.warp_coords(seed + 51, 60, 195))
    crack = 1 - smoothstep(0.8, 4.0, f2 - f1)
    lichen = smoothstep(0.7, 0.8, noise.fbm(seed + 53, 14, 4)) * 0.55
    lichen_c = ramp(noise.fbm(seed + 54, 40, 3), [(0, "#c8a040"), (0.5, "#d88030"), (1, "#a8b060")])
    rock = lerp(rock, lichen_c, lichen * 0.7)
    cv.img = cv.img * (1 - 0.3 * light.cast_shadow(rm, 0, -10, 20))[..., None]
    cv.paint(rm, rock)
    # Alpine flowers and grass in the crevices.
    tufts = smoothstep(0.55, 0.7, noise.fbm(seed + 56, 60, 3))
    cv.apply(scenery.meadow_blades(seed + 55, rm * crack * tufts * smoothstep(600, 700, Y), 1500, 900, 560,
                                   ["#5a7a34", "#7a9a40", "#a0a050"], length_near=34, length_far=10,
                                   width_near=2.2))
    b = Batch()
    xs, ys = r.random(600) * W, 560 + r.random(600) * 340
    for x, y in zip(xs, ys):
        if crack[int(y), int(x)] < 0.5 or rm[int(y), int(x)] < 0.5 or r.random() < 0.5:
            continue
        c = rgb(["#f4f2ea", "#3a5ad0", "#e8d040", "#d870a0"][r.integers(4)])
        s = 2 + 4 * (y - 500) / 400
        for k in range(5):
            a = k * 2 * np.pi / 5
            b.ellipse(x + np.cos(a) * s, y + np.sin(a) * s * 0.8, s * 0.7, s * 0.5, c, 0.9)
        b.ellipse(x, y, s * 0.4, s * 0.4, rgb("#e0b030"), 1)
    cv.apply(b)
    # The ibex.
    x0, y0, s, f = 540, 600, 1.25, 1
    tf, near, far, lx, ly = creatures.figure(IBEX, x0, y0, s, f, 10)
    creatures.ground_shadow(cv, x0, y0 - 4, 260 * s, 26 * s, 0.55, 12)
    coat = ramp(noise.fbm(seed + 60, 50, 4), [(0, "#6a5440"), (0.5, "#8a7050"), (1, "#a88a64")])
    coat = lerp(coat, rgb("#d8c8a8"), smoothstep(-45, -15, ly) * (np.abs(lx) < 150) * 0.6)
    coat = lerp(coat, rgb("#3a2e24"), smoothstep(-45, -15, ly) * (lx > 150) * 0.5)
    coat = lerp(coat, rgb("#4a3a2a"), smoothstep(-140, -100, -ly) * (lx > 100) * 0.3)
    creatures.paint_body(cv, far, coat * 0.7, depth=24 * s)
    d, m = creatures.paint_body(cv, near, coat, depth=60 * s, shine=0.06, rim_light=0.15,
                                lightdir=(-0.5, -0.7, 0.5))
    creatures.coat(cv, seed + 61, d, near, f, int(10000 * s * s), 9 * s, 1.5 * s, alpha=0.5)
    # Beard, eye, nostril.
    b = Batch()
    bx, by = tf(238, -176)
    for k in range(14):
        b.line([(bx + r.normal(0, 4), by), (bx + r.normal(0, 6) - 4, by + 26 * s + r.normal(0, 5))],
               2.2, rgb("#3a2e24"), 0.9)
    nx, ny = tf(258, -184)
    b.ellipse(nx, ny, 4 * s, 3 * s, rgb("#1a1410"), 0.9)
    cv.apply(b)
    ex, ey = tf(210, -238)
    keep = creatures.eye(cv, ex, ey, 6.5 * s, iris="#8a6a20")
    # The horns: ridged scimitars sweeping back over the body.
    for off, dark in ((14, 0.7), (0, 1.0)):
        pts = shapes.spline([(192 + off, -246), (186 + off, -300), (160 + off * 0.5, -350),
                             (110, -375), (55, -365), (20, -330)], closed=False, n=8)
        horn = shapes.Body(blend=2)
        n = len(pts)
        rad = np.linspace(17, 5, n)
        g = [tf(px, py) for px, py in pts]
        horn.limb("h", g, [rr * s for rr in rad])
        hd = horn.sdf()
        # Position along the horn from its own capsules, for the ridges.
        u, _ = horn.axis_field()
        lab = horn.labels()
        seg = np.array([np.hypot(g[i + 1][0] - g[i][0], g[i + 1][1] - g[i][1]) for i in range(n - 1)])
        start = np.concatenate([[0], np.cumsum(seg)])[:-1]
        along = start[lab] + u
        ridges = smoothstep(0.55, 0.9, np.sin(along / (9 * s) * 2 * np.pi) * 0.5 + 0.5) * (along < seg.sum() * 0.85)
        hornc = ramp(np.clip(along / seg.sum(), 0, 1), [(0, "#5a4a38"), (0.6, "#7a6a54"), (1, "#a89880")])
        hornc = hornc * (1 - 0.3 * ridges)[..., None]
        hh = light.height_from_sdf(hd, 14 * s) + ridges * 4
        cv.paint(shapes.coverage(hd, 1), light.shade(hornc * dark, light.normals(hh, 1.0),
                                                      light=(-0.5, -0.7, 0.5), ambient=0.45, shine=0.15))
    return painterly(cv.img, seed, keep=keep)

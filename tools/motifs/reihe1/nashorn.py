"""A rhinoceros at a muddy waterhole in the dry bush."""
import numpy as np

from motifkit import (W, H, Canvas, Batch, blur, coords, lerp, ramp, rgb, smoothstep, painterly,
                      sample)
from motifkit import noise, shapes, light, scenery, creatures
from reihe1.elefant import skin

SEED = 1014

RHINO = [
    ("chain", "farlegF", [(130, -200, 44), (122, -100, 34), (118, -10, 34)]),
    ("chain", "farlegH", [(-150, -210, 50), (-128, -100, 34), (-122, -10, 34)]),
    ("ellipse", "barrel", 0, -250, 200, 112, 0.0),
    ("ellipse", "rump", -160, -262, 100, 110, 0.05),
    ("ellipse", "shoulder", 140, -280, 100, 112, -0.15),
    ("chain", "hump", [(80, -330, 70), (150, -345, 60)]),
    ("chain", "neck", [(200, -280, 90), (262, -250, 70)]),
    ("ellipse", "head", 300, -230, 90, 62, 0.35),
    ("chain", "snout", [(320, -215, 56), (380, -170, 40), (402, -150, 34)]),
    ("chain", "ear", [(262, -300, 14), (248, -350, 6)]),
    ("chain", "farear", [(282, -296, 12), (280, -340, 5)]),
    ("chain", "legF", [(160, -200, 48), (164, -100, 36), (168, -10, 36)]),
    ("chain", "legH", [(-170, -210, 56), (-150, -100, 36), (-146, -10, 36)]),
]


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    sky = scenery.sky(seed, [(0, "#6a8ab8"), (0.6, "#e0c0a0"), (1, "#f8d8a0")], cloud_cover=0.5,
                      horizon=430, sun=(0.15, 0.3), cloud_colour="#fff0d8", shade_colour="#a08a90")
    cv = Canvas(sky)
    hills = 380 + scenery.profile(seed + 1, 220, 5) * 70
    cv.paint(scenery.below(hills, 2), scenery.haze(ramp(noise.fbm(seed + 2, 50, 4),
                                                        [(0, "#7a6a60"), (1, "#a08a70")]), 0.4, "#e0c8b0"))
    ground, pm, plain = scenery.plain(seed + 3, 440, 20, [(0, "#9a7a50"), (0.5, "#b89868"), (1, "#d0b080")],
                                      "#c0a890", 0.35, 460, 60)
    cv.paint(pm, ground)
    # Thorn bushes and a few acacias across the plain.
    b = Batch()
    for _ in range(60):
        x = r.random() * W
        yb = scenery.at(plain, x) + 5 + r.random() * 30
        s = 14 + r.random() * 26
        for k in range(6):
            b.ellipse(x + r.normal(0, s * 0.5), yb - s * (0.3 + 0.4 * r.random()), s * 0.6, s * 0.4,
                      rgb(["#5a5a30", "#6a6a3a", "#4a4a2a", "#7a6a3a"][r.integers(4)]) * (0.8 + 0.4 * r.random()), 1)
    cv.apply(b)
    scenery.acacias(cv, seed + 30, plain, 5, (60, 110), (70, 120), sink=10)
    # The waterhole: brown water mirroring the sky, with a rim of cracked mud.
    pool = shapes.polygon_mask(shapes.spline([(-40, 760), (200, 700), (520, 720), (760, 700),
                                              (1000, 730), (1240, 710), (1240, 950), (-40, 950)]))
    mud_rim = np.clip(blur(pool, 18) * 1.6, 0, 1) - pool
    f1, f2, _ = noise.worley(seed + 5, 30, *noise.warp_coords(seed + 6, 8, 30))
    cracks = 1 - smoothstep(0.5, 2.5, f2 - f1)
    mud = ramp(noise.fbm(seed + 7, 30, 4), [(0, "#6a4a30"), (1, "#8a6a48")]) * (1 - 0.45 * cracks)[..., None]
    cv.paint(smoothstep(560, 680, Y) * (1 - pool), lerp(cv.img, mud, 0.8), 1.0)
    cv.paint(np.clip(mud_rim, 0, 1), rgb("#4a3424"), 0.5)
    water = scenery.water(seed + 8, cv.img, 430, 900, "#6a5a48", ripple=5, streak=0.4)
    cv.paint(pool, water)
    # The rhino, wading at the water's edge.
    x0, y0, s, f = 660, 760, 1.15, -1
    tf, near, far, lx, ly = creatures.figure(RHINO, x0, y0, s, f, 18)
    before = cv.img.copy()
    creatures.ground_shadow(cv, x0, y0 + 4 * s, 300 * s, 24 * s, 0.5, 12 * s)
    creatures.tail(cv, r, tf, [(-258, -300), (-272, -230), (-266, -180)], 6 * s, "#5a5048",
                   "#2a2420", 24 * s, n_tuft=8, tuft_width=2.5 * s)
    alb = skin(seed + 9, lx, ly, "#8a8078", s)
    # Deep folds of the hide behind the shoulder and before the thigh, and caked mud low down.
    for fx, w, k in ((70, 7, 0.3), (-95, 8, 0.3), (232, 6, 0.35)):
        bend = 0.002 * (ly + 250) ** 2
        fold = np.exp(-((lx - fx - bend) / w) ** 2) * smoothstep(-380, -300, ly)
        alb = alb * (1 - k * fold)[..., None] + (np.exp(-((lx - fx - bend - w * 1.6) / w) ** 2) * k * 0.3)[..., None]
    caked = smoothstep(-110, -40, ly) * smoothstep(0.3, 0.6, noise.fbm(seed + 10, 20, 4))
    alb = lerp(alb, rgb("#6a4a34"), caked * 0.7)
    ld = (-0.7, -0.5, 0.5) if f > 0 else (0.7, -0.5, 0.5)
    creatures.paint_body(cv, far, alb * 0.7, depth=40 * s, lightdir=ld)
    d, m = creatures.paint_body(cv, near, alb, depth=120 * s, shine=0.08, rim_light=0.2,
                                ambient=0.42, strength=0.8, lightdir=ld)
    # Two horns on the snout.
    for (bx, by, tx, ty, r0) in ((392, -180, 440, -300, 28), (338, -232, 356, -300, 18)):
        horn = shapes.Body(blend=3)
        p0, p1, p2 = tf(bx, by), tf((bx + tx) / 2 + 10, (by + ty) / 2), tf(tx, ty)
        horn.limb("h", [p0, p1, p2], [r0 * s, r0 * 0.55 * s, 2 * s])
        hd = horn.sdf()
        keratin = ramp(np.clip((Y - p2[1]) / max(p0[1] - p2[1], 1), 0, 1), [(0, "#d0c0a0"), (1, "#6a5a48")])
        keratin = keratin * (0.9 + 0.15 * noise.fbm(seed + 11, 4, 3, x=X * 0.3, y=Y * 2))[..., None]
        cv.paint(shapes.coverage(hd, 1), light.shade(keratin, light.normals(light.height_from_sdf(hd, 14 * s)),
                                                      light=ld, shine=0.3, ambient=0.5))
    ex, ey = tf(300, -238)
    keep = creatures.eye(cv, ex, ey, 6.5 * s, iris="#2a1a10")
    b = Batch()
    b.line([tf(285, -228), tf(300, -222), tf(315, -230)], 2.5 * s, rgb("#2a2420"), 0.8)
    nx, ny = tf(398, -160)
    b.ellipse(nx, ny, 6 * s, 9 * s, rgb("#1a1410"), 0.9)
    b.line([tf(360, -135), tf(395, -128)], 3 * s, rgb("#2a2018"), 0.8)
    cv.apply(b)
    # An oxpecker on its back.
    bx, by = tf(-40, -372)
    b = Batch()
    b.ellipse(bx, by, 16, 9, rgb("#6a5040"), 1)
    b.ellipse(bx - 14 * f, by - 8, 7, 6, rgb("#6a5040"), 1)
    b.line([(bx - 19 * f, by - 8), (bx - 28 * f, by - 5)], 3, rgb("#e0b020"), 1)
    b.line([(bx + 12 * f, by), (bx + 28 * f, by + 5)], 5, rgb("#4a3a30"), 1)
    cv.apply(b)
    # Legs stand in the water: mirror the rhino in it and ring the water round the legs.
    drawn = blur((np.abs(cv.img - before).sum(-1) > 0.02).astype(np.float32), 1.0)
    src = 2 * y0 - Y
    rip = (noise.fbm(seed + 12, 14, 3, x=X * 0.4, y=Y * 2.5) - 0.5) * 14
    refl = sample(cv.img, X + rip, np.clip(src, 0, H - 1))
    rm = sample(drawn, X + rip, np.clip(src, 0, H - 1)) * (Y > y0) * pool * 0.55
    cv.paint(rm, refl * rgb("#a89888"))
    for hx in (168, -146, 118, -122):
        rx, ry = tf(hx, 0)
        ring = np.abs(shapes.ellipse(rx, ry + 2, 52 * s, 9 * s))
        cv.paint(np.exp(-(ring / 2.5) ** 2) * pool, rgb("#d8c8b0"), 0.5)
    away = np.ones((H, W), np.float32)
    for hx in (168, -146, 118, -122):
        rx, ry = tf(hx, 0)
        away *= 1 - shapes.coverage(shapes.ellipse(rx, ry - 60, 70 * s, 90 * s), 10)
    cv.apply(scenery.meadow_blades(seed + 13, away * (1 - pool) * smoothstep(600, 700, Y) *
                                   smoothstep(0.45, 0.7, noise.fbm(seed + 14, 50, 3)), 2500, 900, 560,
                                   ["#6a6a34", "#8a8a44", "#4a5a2a"], length_near=70, length_far=20,
                                   width_near=2.6))
    return painterly(cv.img, seed, keep=keep)

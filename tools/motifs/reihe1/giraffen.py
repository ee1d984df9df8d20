"""Two giraffes on the savannah, one browsing an acacia."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, scenery, creatures

SEED = 1013

GIRAFFE = [
    ("chain", "farlegF", [(85, -390, 26), (88, -290, 15), (92, -170, 10), (98, -40, 8), (102, -6, 9)]),
    ("chain", "farlegH", [(-95, -370, 32), (-66, -290, 19), (-98, -170, 10), (-88, -40, 8),
                          (-84, -6, 9)]),
    ("ellipse", "barrel", 0, -395, 125, 66, -0.18),
    ("ellipse", "chest", 92, -425, 62, 74, -0.3),
    ("ellipse", "rump", -100, -372, 58, 58, 0.0),
    ("chain", "withers", [(40, -440, 44), (100, -468, 38)]),
    ("chain", "neck", [(110, -440, 46), (165, -545, 30), (212, -660, 20), (228, -700, 18)]),
    ("ellipse", "skull", 240, -712, 30, 20, 0.35),
    ("chain", "face", [(244, -710, 18), (290, -684, 12), (302, -676, 11)]),
    ("chain", "ossicone1", [(236, -730, 5), (232, -760, 5)]),
    ("chain", "ossicone2", [(246, -730, 5), (246, -758, 5)]),
    ("chain", "ear", [(226, -724, 6), (204, -728, 3)]),
    ("chain", "legF", [(110, -390, 30), (112, -290, 17), (114, -170, 11), (116, -40, 9),
                       (120, -6, 10)]),
    ("chain", "legH", [(-112, -370, 36), (-80, -290, 21), (-118, -170, 11), (-108, -40, 9),
                       (-104, -6, 10)]),
]
# Head lifted and stretched into the branches.
GIRAFFE_BROWSING = [p for p in GIRAFFE if p[1] not in ("neck", "skull", "face", "ossicone1",
                                                        "ossicone2", "ear")] + [
    ("chain", "neck", [(110, -440, 46), (150, -560, 30), (178, -690, 20), (186, -740, 18)]),
    ("ellipse", "skull", 196, -758, 30, 20, -0.4),
    ("chain", "face", [(200, -756, 18), (240, -790, 12), (252, -800, 11)]),
    ("chain", "ossicone1", [(186, -772, 5), (168, -796, 5)]),
    ("chain", "ossicone2", [(196, -776, 5), (184, -802, 5)]),
    ("chain", "ear", [(180, -764, 6), (158, -756, 3)]),
]


def draw_giraffe(cv, seed, layout, x, y, s, facing):
    r = np.random.default_rng(seed)
    tf, near, far, lx, ly = creatures.figure(layout, x, y, s, facing, 6)
    creatures.ground_shadow(cv, x, y + 4 * s, 170 * s, 18 * s, 0.45, 10 * s)
    creatures.tail(cv, r, tf, [(-150, -395), (-168, -320), (-172, -250)], 4 * s, "#6a4a2a",
                   "#1e1410", 50 * s, tuft_width=2.5 * s)
    wx, wy = noise.warp_coords(seed, 6, 25, lx, ly)
    # Patches shrink down the legs and up the neck.
    cell = np.clip(30 - np.clip(ly + 330, 0, 400) * 0.045, 10, 30)
    cell = np.where(ly < -480, 22.0, cell)
    f1, f2, cid = noise.worley(seed + 1, 24, x=wx * 24 / cell, y=wy * 24 / cell)
    lines = 1 - smoothstep(1.2, 3.0, (f2 - f1) * cell / 24)
    patch = ramp(cid, [(0, "#8a4a1a"), (0.5, "#a8602a"), (1, "#c07a38")])
    patch = lerp(patch, patch * 0.7, smoothstep(0.0, 1.0, 1 - f1 / 12))
    cream = rgb("#f0e0b8")
    alb = lerp(patch, cream, lines)
    lower = smoothstep(-150, -60, ly)
    alb = lerp(alb, cream, lower * 0.8)
    for body, dark in ((far, 0.72), (near, 1.0)):
        d, m = creatures.paint_body(cv, body, alb * dark, depth=(50 if dark == 1 else 24) * s,
                                    shine=0.08, rim_light=0.15, ambient=0.45,
                                    lightdir=(0.6, -0.6, 0.5))
    creatures.coat(cv, seed + 2, d, near, facing, int(6000 * s * s), 6 * s, 1.2 * s, alpha=0.35)
    for hx in (120, -104, 102, -84):
        cv.paint(shapes.coverage(shapes.box(*tf(hx, -6), 10 * s, 7 * s, 0, 2 * s), 1),
                 rgb("#2a1e16"))
    # Dark tips of the horns, mane, muzzle and eye.
    for nm in ("ossicone1", "ossicone2"):
        (ox, oy, _), (px, py, _) = creatures.part(layout, nm)[2]
        kx, ky = tf(px, py)
        cv.paint(shapes.coverage(shapes.circle(kx, ky, 6 * s), 1), rgb("#2a1a10"))
    neck = creatures.part(layout, "neck")[2]
    b = Batch()
    for px, py, nxl, nyl, rad in creatures.crest(neck, 30, toward=(-1.0, 0.0)):
        b.line([tf(px + nxl * rad * 0.8, py + nyl * rad * 0.8),
                tf(px + nxl * (rad + 12), py + nyl * (rad + 12))], 4 * s, rgb("#6a3a1a"), 0.95)
    cv.apply(b)
    fc = creatures.part(layout, "face")[2]
    mx, my = tf(fc[-1][0], fc[-1][1])
    cv.paint(shapes.coverage(shapes.circle(mx, my, 12 * s), 2) * shapes.coverage(near.sdf() + 1, 1),
             rgb("#5a3a28"), 0.6)
    sk = creatures.part(layout, "skull")
    ex, ey = tf(sk[2] + 6, sk[3] - 4)
    return creatures.eye(cv, ex, ey, 5.5 * s)


def render(seed):
    X, Y = coords()
    sky = scenery.sky(seed, [(0, "#4a80c0"), (0.6, "#b0c8d8"), (1, "#f0d8b0")], cloud_cover=0.5,
                      horizon=560, sun=(0.1, 0.3), cloud_colour="#fff4e0")
    cv = Canvas(sky)
    hills = 520 + scenery.profile(seed + 1, 260, 4) * 50
    cv.paint(scenery.below(hills, 2), scenery.haze(ramp(noise.fbm(seed + 2, 60, 4),
                                                        [(0, "#7a7a70"), (1, "#9a9a88")]), 0.4, "#d0d8d8"))
    grass, pm, plain = scenery.plain(seed + 3, 570, 15, [(0, "#8a7a3a"), (0.5, "#b09a4a"), (1, "#d8c070")],
                                     "#a8a070", 0.3, 340, 70)
    grass = lerp(grass, rgb("#7a8a40"), smoothstep(0.55, 0.8, noise.fbm(seed + 5, 110, 4)) * 0.5)
    cv.paint(pm, grass)
    # Far acacias on the plain.
    scenery.acacias(cv, seed + 30, plain, 9, (34, 64), (40, 80))
    # The big acacia the browsing giraffe reaches into.
    scenery.acacia(cv, seed + 40, 880, 820, 620, 420)
    keep = np.zeros((H, W), np.float32)
    keep = np.maximum(keep, draw_giraffe(cv, seed + 50, GIRAFFE_BROWSING, 700, 860, 0.95, 1))
    keep = np.maximum(keep, draw_giraffe(cv, seed + 60, GIRAFFE, 330, 800, 0.85, -1))
    # Leaves in front of the browsing head.
    crown = np.zeros((H, W), np.float32)
    for (cx, cy) in ((1000, 150), (1090, 200)):
        crown = np.maximum(crown, shapes.coverage(shapes.ellipse(cx, cy, 110, 40), 6))
    cv.apply(scenery.foliage(seed + 70, crown, 600, 7, ["#2e4420", "#46602c", "#6a7a3a"]))
    cv.apply(scenery.meadow_blades(seed + 80, smoothstep(560, 620, Y), 9000, 900, 570,
                                   ["#8a7a3a", "#b09a4a", "#d8c070", "#6a6a30"],
                                   length_near=50, length_far=5, width_near=2.4))
    return painterly(cv.img, seed, keep=keep)

"""An elephant and her calf walking across the savannah below a snowy mountain."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, light, scenery, creatures

SEED = 1016

ELEPHANT = [
    ("chain", "farlegF", [(120, -250, 56), (108, -120, 44), (100, -10, 46)]),
    ("chain", "farlegH", [(-130, -250, 60), (-112, -120, 44), (-104, -10, 46)]),
    ("ellipse", "barrel", 0, -335, 190, 140, 0.0),
    ("ellipse", "rump", -150, -340, 112, 132, 0.1),
    ("ellipse", "shoulder", 130, -370, 112, 140, -0.1),
    ("ellipse", "head", 250, -430, 92, 104, 0.25),
    ("ellipse", "brow", 262, -488, 66, 50, 0.1),
    ("chain", "trunk", [(318, -410, 46), (348, -310, 34), (360, -210, 26), (356, -120, 20),
                        (372, -50, 15), (392, -32, 13)]),
    ("chain", "legF", [(160, -250, 60), (164, -120, 46), (168, -10, 49)]),
    ("chain", "legH", [(-160, -250, 66), (-150, -120, 47), (-146, -10, 49)]),
]


def skin(seed, lx, ly, base, s):
    """Grey hide with cracked wrinkles and rings across the trunk."""
    f1, f2, _ = noise.worley(seed, 9, *noise.warp_coords(seed + 1, 3, 12, lx, ly))
    cracks = 1 - smoothstep(0.4, 1.6, f2 - f1)
    folds = noise.fbm(seed + 2, 30, 4, x=lx * 0.4, y=ly * 2.2)
    tone = ramp(noise.fbm(seed + 3, 60, 4, x=lx, y=ly), [(0, rgb(base) * 0.8), (1, rgb(base) * 1.15)])
    tone = tone * (1 - 0.35 * cracks)[..., None] * (0.85 + 0.3 * folds)[..., None]
    return tone


def draw_elephant(cv, seed, x, y, s, facing, base, tusks=True):
    r = np.random.default_rng(seed)
    tf, near, far, lx, ly = creatures.figure(ELEPHANT, x, y, s, facing, 16)
    creatures.ground_shadow(cv, x + 20 * s, y + 6 * s, 300 * s, 30 * s, 0.5, 14 * s)
    creatures.tail(cv, r, tf, [(-258, -400), (-275, -300), (-272, -220)], 7 * s, rgb(base) * 0.6,
                   "#2a2420", 40 * s, n_tuft=10, tuft_width=2.5 * s)
    alb = skin(seed, lx, ly, base, s)
    # Trunk rings.
    rings = np.sin(ly * 0.55) * 0.5 + 0.5
    trunk = near.part_mask("trunk", 4)
    alb = alb * (1 - 0.25 * trunk * smoothstep(0.6, 0.9, rings))[..., None]
    ld = (0.6, -0.6, 0.5)
    creatures.paint_body(cv, far, alb * 0.7, depth=50 * s, lightdir=ld)
    d, m = creatures.paint_body(cv, near, alb, depth=130 * s, shine=0.05, rim_light=0.2,
                                ambient=0.42, strength=0.8, lightdir=ld)
    # Toenails.
    for hx in (168, -146, 100, -104):
        for k in (-1, 0, 1):
            tx, ty = tf(hx + k * 18 + 10, -10)
            cv.paint(shapes.coverage(shapes.ellipse(tx, ty, 9 * s, 6 * s), 1), rgb("#d8ccb8"), 0.8)
    # Tusk.
    if tusks:
        tusk = shapes.Body(blend=2)
        pts = [tf(300, -330), tf(345, -275), tf(380, -262), tf(405, -278)]
        tusk.limb("tusk", pts, [13 * s, 11 * s, 8 * s, 3 * s])
        td = tusk.sdf()
        ivory = np.broadcast_to(rgb("#f0e6cc"), (H, W, 3))
        cv.paint(shapes.coverage(td, 1), light.shade(ivory, light.normals(light.height_from_sdf(td, 10 * s)),
                                                      light=ld, shine=0.4, ambient=0.55))
    # The great ear: a flap with a thick rolled edge and veins.
    ear_pts = shapes.spline([tf(200, -520), tf(120, -520), tf(80, -450), tf(90, -350),
                             tf(130, -270), tf(170, -250), tf(215, -300), tf(235, -420)], closed=True)
    em = shapes.polygon_mask(ear_pts)
    ed = shapes.polygon_sdf(ear_pts)
    veins = noise.ridged(seed + 5, 25, 4, x=lx, y=ly)
    ear_alb = skin(seed + 6, lx, ly, base, s) * (0.9 + 0.15 * veins)[..., None]
    rim = np.exp(-((ed + 6 * s) / (5 * s)) ** 2)
    eh = light.height_from_mask(em, 30 * s) + rim * 8 * s
    ear_col = light.shade(ear_alb, light.normals(eh, 1.0), light=ld, ambient=0.45, strength=0.75)
    cv.img = cv.img * (1 - 0.45 * light.cast_shadow(em, -12 * s * facing, 10 * s, 10 * s))[..., None]
    cv.paint(em, ear_col)
    ex, ey = tf(270, -455)
    keep = creatures.eye(cv, ex, ey, 7 * s, iris="#3a2a1a")
    b = Batch()
    b.line([tf(255, -470), tf(272, -474), tf(288, -466)], 2.5 * s, rgb("#3a3430"), 0.8)
    cv.apply(b)
    return keep


def render(seed):
    X, Y = coords()
    sky = scenery.sky(seed, [(0, "#5a7ab0"), (0.6, "#d0b8a8"), (1, "#f4d0a0")], cloud_cover=0.55,
                      horizon=520, sun=(0.85, 0.35), cloud_colour="#ffe8c8",
                      shade_colour="#9a8aa0")
    cv = Canvas(sky)
    # A lone snow-capped mountain far off.
    mx = X[0]
    top = 480 - 330 * np.exp(-((mx - 420) / 260) ** 2) - scenery.profile(seed + 1, 60, 5) * 20
    top = top - 40 * np.exp(-((mx - 760) / 160) ** 2)
    mts, mm = scenery.mountains(seed + 2, top, 520, [(0, "#7a7088"), (1, "#6a6070")], snow=0.32,
                                rough=0.45)
    cv.paint(mm, scenery.haze(mts, 0.35, "#d8c8c8"))
    grass, pm, plain = scenery.plain(seed + 3, 540, 15, [(0, "#9a7a44"), (0.5, "#c09858"), (1, "#dcb878")],
                                     "#c8a888", 0.35, 380, 80)
    grass = lerp(grass, rgb("#8a8a50"), smoothstep(0.55, 0.8, noise.fbm(seed + 5, 100, 4)) * 0.4)
    cv.paint(pm, grass)
    scenery.acacias(cv, seed + 30, plain, 10, (30, 60), (40, 80), sink=6)
    cv.apply(scenery.meadow_blades(seed + 80, smoothstep(540, 600, Y), 9000, 900, 540,
                                   ["#9a7a44", "#c09858", "#dcb878", "#7a6a38", "#8a8a48"],
                                   length_near=40, length_far=4, width_near=2.2))
    keep = np.zeros((H, W), np.float32)
    herd = [(1050, 770, 0.42, -1, "#8a7a72", False), (500, 860, 1.02, 1, "#7e726c", True)]
    for i, (x, y, s, f, base, tusks) in enumerate(herd):
        keep = np.maximum(keep, draw_elephant(cv, seed + 50 + 10 * i, x, y, s, f, base, tusks))
        # Red dust and grass around the feet.
        feet = np.exp(-((Y - y + 8 * s) / (22 * s)) ** 2) * (np.abs(X - x - 20 * s * f) < 260 * s)
        dust = smoothstep(0.4, 0.8, noise.fbm(seed + 7 + i, 40, 4)) * feet
        cv.paint(dust, rgb("#c89870"), 0.5)
        cv.apply(scenery.meadow_blades(seed + 90 + i, feet, int(1500 * s), 900, 540,
                                       ["#9a7a44", "#c09858", "#dcb878"], length_near=40,
                                       length_far=4, width_near=2.2))
    # Birds riding along on the back.
    b = Batch()
    for (bx, by) in ((420, 380), (470, 372)):
        b.ellipse(bx, by, 14, 9, rgb("#f4f0e8"), 1)
        b.ellipse(bx + 11, by - 7, 6, 5, rgb("#f4f0e8"), 1)
        b.line([(bx + 15, by - 7), (bx + 24, by - 5)], 2.5, rgb("#e0a040"), 1)
        b.line([(bx - 2, by + 8), (bx - 2, by + 16)], 2, rgb("#3a3028"), 1)
    cv.apply(b)
    return painterly(cv.img, seed, keep=keep)

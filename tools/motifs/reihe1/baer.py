"""A brown bear lying on a rock by a forest stream."""
import numpy as np

from motifkit import W, H, Canvas, Batch, blur, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, light, scenery, creatures

SEED = 1011

BEAR = [
    ("chain", "farpaw", [(150, -80, 44), (250, -42, 32), (330, -26, 30)]),
    ("ellipse", "barrel", 0, -110, 190, 100, -0.02),
    ("ellipse", "hump", 95, -172, 84, 62, -0.1),
    ("ellipse", "rump", -150, -115, 100, 98, 0.05),
    ("ellipse", "thigh", -125, -75, 86, 62, 0.25),
    ("chain", "foot", [(-175, -34, 34), (-100, -14, 28), (-70, -12, 26)]),
    ("chain", "neck", [(160, -140, 84), (228, -165, 66)]),
    ("ellipse", "head", 272, -178, 70, 62, 0.0),
    ("ellipse", "brow", 262, -210, 52, 40, 0.0),
    ("chain", "muzzle", [(312, -162, 40), (362, -146, 28), (374, -144, 25)]),
    ("ellipse", "farear", 284, -254, 20, 20, 0.0),
    ("ellipse", "ear", 234, -252, 24, 23, 0.0),
    ("chain", "paw", [(160, -60, 50), (262, -22, 36), (342, -6, 34)]),
]


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    # Forest behind: pale far firs in mist, darker near ones.
    sky = scenery.sky(seed, [(0, "#6a90c0"), (1, "#dce4e8")], cloud_cover=0.5, horizon=480,
                      sun=(0.7, 0.1))
    cv = Canvas(sky)
    for i, (n, fog, hmin, hmax, base) in enumerate(((45, 0.65, 140, 240, 430), (30, 0.4, 220, 340, 470),
                                                     (16, 0.15, 320, 460, 520))):
        b = Batch()
        col = lerp(rgb("#1e3424"), rgb("#c8d4dc"), fog)
        for k in range(n):
            x = (k + r.random()) * W / n
            hgt = hmin + r.random() * (hmax - hmin)
            yb = base + r.random() * 30
            b.line([(x, yb), (x, yb - hgt)], 4 + 4 * (1 - fog), col * 0.7, 1)
            for t in range(12):
                tt = t / 12
                y = yb - hgt * (0.2 + 0.8 * tt)
                span = hgt * 0.22 * (1 - tt) + 6
                b.polygon([(x, y - hgt * 0.09), (x - span, y + span * 0.25), (x + span, y + span * 0.25)],
                          col * (0.85 + 0.3 * r.random()), 1)
        cv.apply(b)
        cv.paint(np.full((H, W), 0.18 * (2 - i) / 2, np.float32), rgb("#d8e0e4"))
    # Sunbeams slanting through the trees.
    # The stream in front, white over stones.
    bank = 600 + scenery.profile(seed + 2, 250, 4) * 30
    sm = scenery.below(bank, 2)
    water = scenery.water(seed + 3, cv.img, 600, 900, "#4a6a70", ripple=6, streak=0.6)
    foam = smoothstep(0.6, 0.8, noise.fbm(seed + 4, 25, 4, x=X * 0.3, y=Y * 1.5))
    water = lerp(water, rgb("#e8f0f0"), foam * 0.6)
    cv.paint(sm, water)
    b = Batch()
    for _ in range(70):
        x, y = r.random() * W, 620 + r.random() * 280
        s = 8 + 30 * (y - 600) / 300
        b.ellipse(x + s * 0.2, y + s * 0.3, s * 1.1, s * 0.5, rgb("#e8f4f4"), 0.5)
        b.ellipse(x, y, s, s * 0.6, rgb(["#5a5650", "#7a746a", "#6a6a62"][r.integers(3)]), 1)
        b.ellipse(x - s * 0.3, y - s * 0.25, s * 0.5, s * 0.2, rgb("#a8a49a"), 0.8)
    cv.apply(b)
    # The great rock.
    rock_pts = shapes.spline([(140, 900), (170, 700), (260, 590), (480, 545), (760, 548), (960, 580),
                              (1080, 660), (1120, 900)], closed=True)
    rm = shapes.polygon_mask(rock_pts)
    rock = scenery.rock(seed + 5, rm, 140, [(0, "#5a5650"), (0.5, "#7e786e"), (1, "#a49c8e")],
                        dome=200, crack=0.35)
    moss = smoothstep(0.6, 0.75, noise.fbm(seed + 6, 40, 4)) * smoothstep(560, 700, Y)
    rock = lerp(rock, ramp(noise.fbm(seed + 7, 6, 3), [(0, "#3a5a24"), (1, "#7a9a3a")]), moss * 0.75)
    cv.img = cv.img * (1 - 0.35 * light.cast_shadow(rm, 10, 20, 20))[..., None]
    cv.paint(rm, rock)
    # The bear.
    x0, y0, s, f = 470, 600, 1.2, 1
    tf, near, far, lx, ly = creatures.figure(BEAR, x0, y0, s, f, 16)
    creatures.ground_shadow(cv, x0 + 40, y0 - 2, 300 * s, 24 * s, 0.55, 12)
    coat = ramp(noise.fbm(seed + 8, 50, 4), [(0, "#3a2414"), (0.5, "#5a3820"), (1, "#7a5030")])
    coat = lerp(coat, rgb("#9a7448"), smoothstep(-180, -240, ly) * 0.5 + smoothstep(0.6, 0.8, noise.fbm(seed + 9, 30, 3)) * 0.3)
    creatures.paint_body(cv, far, coat * 0.7, depth=30 * s)
    d, m = creatures.paint_body(cv, near, coat, depth=110 * s, shine=0.05, rim_light=0.25,
                                rim_colour=(1.0, 0.85, 0.6))
    creatures.coat(cv, seed + 10, d, near, f, int(16000 * s * s), 16 * s, 2.2 * s, jitter=0.18,
                   alpha=0.65, light_tips=0.3)
    # Shaggy outline: hairs standing past the silhouette.
    gy, gx = np.gradient(blur(d, 5))
    out = np.arctan2(gy, gx).astype(np.float32)
    from motifkit import hair
    hair(cv, seed + 11, shapes.coverage(np.abs(d + 2) - 3, 2), 3000, out, 10 * s, 2 * s,
         jitter=0.12, alpha=0.7, light=0.2)
    # Muzzle, nose, eyes, inner ears, claws.
    mz = near.part_mask("muzzle", 6) * shapes.coverage(d + 2, 2)
    cv.paint(mz * smoothstep(290, 340, lx), rgb("#a07a50"), 0.55)
    nx, ny = tf(374, -150)
    nose = shapes.ellipse(nx, ny, 17 * s, 12 * s, 0.2)
    cv.paint(shapes.coverage(nose, 1), light.shade(np.broadcast_to(rgb("#1a1210"), (H, W, 3)),
                                                    light.normals(light.height_from_sdf(nose, 10 * s)),
                                                    shine=0.6, shininess=30, ambient=0.6))
    keep = shapes.coverage(nose - 3, 3)
    for (ex, ey, er) in ((294, -196, 6.5),):
        gx_, gy_ = tf(ex, ey)
        keep = np.maximum(keep, creatures.eye(cv, gx_, gy_, er * s, iris="#3a2410"))
    for (ex, ey, er) in ((234, -250, 11), (284, -252, 9)):
        gx_, gy_ = tf(ex, ey + 2)
        cv.paint(shapes.coverage(shapes.ellipse(gx_, gy_, er * s, er * 0.8 * s), 2), rgb("#2a1a10"), 0.7)
    b = Batch()
    for px, py in ((330, -26), (342, -6)):
        for k in range(4):
            cx, cy = tf(px + 24, py - 16 + k * 9)
            b.line([(cx, cy), (cx + 10 * s, cy + 4 * s), (cx + 16 * s, cy + 12 * s)], 3.2 * s,
                   rgb("#d8ccb8"), 0.95)
    cv.apply(b)
    return painterly(cv.img, seed, keep=keep)

"""Light-maned chestnut horses on an alpine meadow in summer."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, scenery, creatures

SEED = 1005


def draw_horse(cv, seed, layout, x, y, s, facing, grazing=False):
    r = np.random.default_rng(seed)
    X, Y = coords()
    tf, near, far, _, _ = creatures.figure(layout, x, y, s, facing, 7)
    creatures.ground_shadow(cv, x, y + 4 * s, 230 * s, 26 * s, 0.5, 10 * s)
    # Tail behind the far legs.
    b = Batch()
    roots = []
    for k in range(10):
        px, py = tf(-232 + k * 2, -352 + k * 6)
        roots.append((px, py, -facing * 0.4, 1.0))
    creatures.strands(b, r, roots, 230 * s, "#f0dcae", width=3 * s, droop=0.8, n_per=9, sway=0.15)
    cv.apply(b)
    coatc = ramp(noise.fbm(seed, 70 * s, 4), [(0, "#9a5a24"), (0.5, "#b8753a"), (1, "#d09552")])
    creatures.paint_body(cv, far, coatc * 0.72, depth=30 * s)
    # Darker lower legs and hooves.
    d, m = creatures.paint_body(cv, near, coatc, depth=70 * s, shine=0.15, shininess=16,
                                rim_light=0.12)
    creatures.coat(cv, seed + 1, d, near, facing, int(9000 * s * s), 10 * s, 1.6 * s,
                   alpha=0.5)
    for leg in ("legF", "legH", "farlegF", "farlegH"):
        body = far if leg.startswith("far") else near
        pm = body.part_mask(leg + "3", 3) + body.part_mask(leg + "2", 3) * 0.5
        pm = np.clip(pm, 0, 1) * (shapes.coverage(body.sdf(), 1))
        cv.multiply(0.65, pm * 0.8)
        hoof = shapes.coverage(shapes.box(*tf({"legF": 185, "legH": -159, "farlegF": 123,
                                               "farlegH": -101}[leg], -7), 14 * s, 8 * s, 0,
                                          3 * s), 1)
        cv.paint(hoof, rgb("#2a2420"))
    # Head details: blaze, nostril, eye, ear.
    face = [p for p in layout if p[1] == "face"][0][2]
    skull = [p for p in layout if p[1] == "skull"][0]
    (fx0, fy0, _), (fx1, fy1, _), (fx2, fy2, _) = face
    ax, ay = tf(fx0, fy0)
    bx, by = tf(fx2, fy2)
    blaze = shapes.coverage(shapes.capsule(ax + (bx - ax) * 0.15, ay + (by - ay) * 0.15,
                                           bx, by, 7 * s, 12 * s), 2)
    cv.paint(blaze * shapes.coverage(near.sdf() + 3, 2), rgb("#f4ead8"), 0.85)
    mx, my = tf(fx2 + 6, fy2 + 8)
    cv.paint(shapes.coverage(shapes.ellipse(mx, my, 20 * s, 14 * s), 3), rgb("#5a3a2a"), 0.5)
    nx, ny = tf(fx2 + 8, fy2 - 2)
    cv.paint(shapes.coverage(shapes.ellipse(nx, ny, 5 * s, 7 * s, 0.4), 1.5), rgb("#1e120c"), 0.9)
    ex, ey = tf(skull[2] + 4, skull[3] - 8)
    keep = creatures.eye(cv, ex, ey, 7.5 * s)
    # Mane along the crest, forelock over the brow.
    neck = creatures.part(layout, "neck")[2]
    b = Batch()
    roots = []
    for px, py, nxl, nyl, rad in creatures.crest(neck, 36):
        gx, gy = tf(px + nxl * rad * 0.9, py + nyl * rad * 0.9)
        roots.append((gx, gy, -nxl * facing * 0.5 - facing * 0.5, 1.0))
    creatures.strands(b, r, roots, (90 if not grazing else 70) * s, "#f2e2b8", width=3.2 * s, droop=0.6,
            n_per=6, sway=0.25)
    fx, fy = tf(skull[2] - 10, skull[3] - 25)
    creatures.strands(b, r, [(fx, fy, facing * 0.8, 0.6)], 50 * s, "#f4e6c0", width=3 * s, droop=0.4,
            n_per=14, sway=0.3)
    cv.apply(b)
    ex2, ey2 = tf(240, -540) if not grazing else tf(258, -168)
    return keep


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    sky = scenery.sky(seed, [(0, "#3f78c0"), (1, "#c8dcef")], cloud_cover=0.5, horizon=330,
                      sun=(0.3, 0.0))
    cv = Canvas(sky)
    # Alps behind, forest below them, meadow in front.
    ridge = 120 + scenery.profile(seed + 1, 170, 6) * 150 + ((X[0] - 700) / 700) ** 2 * 40
    mts, mm = scenery.mountains(seed + 2, ridge, 330, [(0, "#8c93a8"), (1, "#5a6a7a")],
                                snow=0.4, rough=0.6)
    mts = scenery.haze(mts, 0.25, "#b8c8e0")
    cv.paint(mm, mts)
    forest = 300 + scenery.profile(seed + 3, 80, 5) * 45
    fm = scenery.below(forest, 1.5)
    cv.paint(fm, ramp(noise.fbm(seed + 4, 30, 4), [(0, "#1e3424"), (1, "#38583a")]))
    b = Batch()
    for _ in range(260):
        x = r.random() * W
        yb = scenery.at(forest, x) + 20 + r.random() * 30
        hgt = 30 + r.random() * 40
        c = rgb("#1a2e20") * (0.8 + 0.5 * r.random())
        b.polygon([(x, yb - hgt), (x - hgt * 0.22, yb), (x + hgt * 0.22, yb)], c, 1)
    cv.apply(b)
    line = 372 + scenery.profile(seed + 5, 300, 4) * 30
    gm = scenery.below(line, 2)
    t = np.clip((Y - 360) / 540, 0, 1)
    grass = ramp(noise.fbm(seed + 6, 90, 5), [(0, "#4a7a2a"), (0.5, "#6a9a34"), (1, "#9ab848")])
    grass = grass * (0.85 + 0.3 * noise.fbm(seed + 7, 15, 3))[..., None]
    grass = lerp(grass, rgb("#90a860"), (1 - t) * 0.3)
    cv.paint(gm, grass)
    # A fence of weathered rails across the meadow.
    b = Batch()
    for k in range(14):
        px = k * 95 + 30
        py = 430 + k * 3
        b.line([(px, py), (px, py - 58)], 7, rgb("#6a5440") * (0.8 + 0.3 * r.random()), 1)
    b.line([(0, 392), (W, 434)], 5, rgb("#7a6048"), 1)
    b.line([(0, 410), (W, 452)], 5, rgb("#6a5440"), 1)
    cv.apply(b)
    cv.apply(scenery.meadow_blades(seed + 8, gm, 14000, 900, 380,
                                   ["#3e6a24", "#5a8a2e", "#84a83e", "#a8b858", "#6a8a3a"],
                                   length_near=40, length_far=4, width_near=2.6))
    b = Batch()
    for _ in range(700):
        y = 420 + r.random() ** 0.6 * 480
        x = r.random() * W
        s = 1.2 + 5 * (y - 400) / 500
        c = rgb(["#f8f4e8", "#f0d040", "#c060c0", "#e05050", "#8090e8"][r.integers(5)])
        b.ellipse(x, y, s, s * 0.8, c * (0.85 + 0.2 * r.random()), 0.9)
    cv.apply(b)
    keep = np.zeros((H, W), np.float32)
    herd = [(creatures.HORSE, 190, 520, 0.42, 1, False),
            (creatures.HORSE_GRAZING, 1000, 610, 0.6, 1, True),
            (creatures.HORSE, 640, 860, 1.0, -1, False)]
    for i, (layout, x, y, s, f, g) in enumerate(herd):
        keep = np.maximum(keep, draw_horse(cv, seed + 20 + 10 * i, layout, x, y, s, f, grazing=g))
        # Grass growing up in front of the hooves.
        cv.apply(scenery.meadow_blades(seed + 9 + i, smoothstep(y - 30 * s, y - 10 * s, Y) *
                                       (1 - smoothstep(y + 5, y + 30, Y)) * (np.abs(X - x) < 300 * s),
                                       int(900 * s), 900, 400, ["#3e6a24", "#5a8a2e", "#84a83e"],
                                       length_near=44, length_far=4, width_near=2.6))
    return painterly(cv.img, seed, keep=keep)

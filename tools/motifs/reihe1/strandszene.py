"""Riders on horseback along the shore in the evening sun."""
import numpy as np

from motifkit import (W, H, Canvas, Batch, blur, coords, lerp, ramp, rgb, smoothstep, painterly,
                      sample)
from motifkit import noise, shapes, light, scenery, creatures

SEED = 1006
SUN = (980, 300)
GROUND = 640


def rider(cv, seed, tf, s, shirt, trousers, helmet, facing):
    """A rider sitting on a horse placed by tf (local horse coordinates)."""
    body = shapes.Body(blend=5 * s)
    def chain(name, pts):
        g = [tf(x, y) for x, y, _ in pts]
        body.limb(name, g, [rr * s for _, _, rr in pts])
    chain("leg", [(10, -395, 26), (62, -345, 21), (48, -250, 15), (60, -232, 13)])
    chain("torso", [(0, -405, 31), (14, -520, 30)])
    chain("arm", [(18, -515, 12), (52, -462, 10), (96, -448, 8)])
    lab = body.labels()
    X, Y = coords()
    names = body.names()
    col = np.zeros((H, W, 3), np.float32)
    for i, n in enumerate(names):
        c = rgb(trousers) if n.startswith("leg") else rgb(shirt)
        if n == "leg2":
            c = rgb("#2a1e16")  # boots
        col[lab == i] = c
    col = col * (0.9 + 0.2 * noise.fbm(seed, 20, 3))[..., None]
    creatures.paint_body(cv, body, col, depth=24 * s, ambient=0.5, strength=0.75,
                         lightdir=(0.6, -0.5, 0.5))
    hx, hy = tf(20, -570)
    head = shapes.circle(hx, hy, 22 * s)
    skin = np.broadcast_to(rgb("#d8a07a"), (H, W, 3))
    cv.paint(shapes.coverage(head, 1), light.shade(skin, light.normals(light.height_from_sdf(head, 18 * s)),
                                                  light=(0.6, -0.5, 0.5), ambient=0.5))
    cap = shapes.intersect(shapes.circle(hx - 2 * s * facing, hy - 4 * s, 24 * s),
                           shapes.halfplane(hx, hy - 2 * s, 0, 1) * -1)
    cap = shapes.union(cap, shapes.ellipse(hx + 16 * s * facing, hy - 4 * s, 14 * s, 4 * s))
    cv.paint(shapes.coverage(cap, 1), rgb(helmet))
    # Reins from the hand to the horse's mouth.
    b = Batch()
    b.line([tf(96, -448), tf(200, -420), tf(318, -420)], 2.2 * s, rgb("#2a1a10"), 1)
    cv.apply(b)


def horse_and_rider(cv, seed, x, y, s, facing, coat, mane, shirt, trousers, helmet):
    r = np.random.default_rng(seed)
    tf, near, far, _, _ = creatures.figure(creatures.HORSE, x, y, s, facing, 7)
    b = Batch()
    roots = [(*tf(-232 + k * 2, -352 + k * 6), -facing * 0.5, 1.0) for k in range(10)]
    creatures.strands(b, r, roots, 220 * s, mane, width=3 * s, droop=0.7, n_per=8, sway=0.2)
    cv.apply(b)
    base = ramp(noise.fbm(seed, 60 * s, 4), [(0, rgb(coat) * 0.8), (1, rgb(coat) * 1.15)])
    ld = (0.7, -0.45, 0.5)
    creatures.paint_body(cv, far, base * 0.7, depth=30 * s, lightdir=ld)
    d, m = creatures.paint_body(cv, near, base, depth=70 * s, shine=0.15, shininess=16,
                                rim_light=0.25, lightdir=ld)
    creatures.coat(cv, seed + 1, d, near, facing, int(7000 * s * s), 9 * s, 1.5 * s, alpha=0.45)
    for leg, hx in (("legF", 185), ("legH", -159), ("farlegF", 123), ("farlegH", -101)):
        hoof = shapes.coverage(shapes.box(*tf(hx, -7), 14 * s, 8 * s, 0, 3 * s), 1)
        cv.paint(hoof, rgb("#221a16"))
    # Saddle cloth and saddle.
    sx, sy = tf(10, -390)
    cloth = shapes.box(sx, sy + 18 * s, 62 * s, 40 * s, 0, 10 * s)
    cv.paint(shapes.coverage(cloth, 1), rgb("#c8b890") * 0.9)
    cv.paint(shapes.coverage(shapes.ellipse(sx, sy - 2 * s, 55 * s, 18 * s), 1), rgb("#4a2a18"))
    b = Batch()
    neck = creatures.part(creatures.HORSE, "neck")[2]
    roots = []
    for k in range(24):
        t = k / 23
        px = neck[0][0] + (neck[2][0] - neck[0][0]) * t - 20
        py = neck[0][1] + (neck[2][1] - neck[0][1]) * t - 48 + 20 * t
        roots.append((*tf(px, py), -facing * 0.4, 1.0))
    creatures.strands(b, r, roots, 70 * s, mane, width=3 * s, droop=0.6, n_per=5, sway=0.25)
    cv.apply(b)
    ex, ey = tf(264, -508)
    keep = creatures.eye(cv, ex, ey, 7 * s)
    rider(cv, seed + 5, tf, s, shirt, trousers, helmet, facing)
    return keep


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    horizon = 330
    dist = np.hypot(X - SUN[0], (Y - SUN[1]) * 1.5)
    sky = scenery.sky(seed, [(0, "#4a6aa8"), (0.5, "#b8a0b8"), (0.85, "#f0b890"), (1, "#f8d8a0")],
                      cloud_cover=0.5, cloud_scale=230, cloud_colour="#ffd8b0",
                      shade_colour="#8a7090", sun=(SUN[0] / W, SUN[1] / H), horizon=horizon,
                      stretch=3.0)
    sky = lerp(sky, rgb("#fff2c8"), np.exp(-dist / 140))
    cv = Canvas(sky)
    cv.glow(np.exp(-dist / 26), "#fff8e8")
    # Sea: deeper blue at the horizon, waves in rows, a glitter path to the sun.
    t = np.clip((Y - horizon) / 220, 0, 1)
    wav = noise.fbm(seed + 1, 40, 5, x=X * 0.25, y=Y * 2.2 / (0.3 + t))
    sea = ramp(t, [(0, "#3a5a88"), (0.6, "#3f7a96"), (1, "#5aa0a8")])
    sea = sea * (0.8 + 0.35 * wav)[..., None]
    glitter = np.exp(-np.abs(X - SUN[0]) / (40 + 200 * t)) * smoothstep(0.55, 0.8, wav)
    sea = lerp(sea, rgb("#ffe8b0"), glitter * 0.9)
    crest = smoothstep(0.72, 0.85, noise.fbm(seed + 2, 60, 4, x=X * 0.15, y=Y * 1.5 / (0.3 + t)))
    sea = lerp(sea, rgb("#eef4f4"), crest * 0.7 * t)
    cv.paint(smoothstep(horizon - 0.5, horizon + 0.5, Y), sea)
    # Surf running up the sand in lace-edged sheets.
    shore = 520 + scenery.profile(seed + 3, 160, 4) * 40
    surf = scenery.below(shore, 2)
    foam_line = np.exp(-((Y - shore[None, :]) / 8) ** 2)
    lace = noise.worley(seed + 4, 14, x=X, y=Y * 2.5)
    lacef = smoothstep(0.2, 0.6, (lace[1] - lace[0]) / 14)
    # Wet sand mirrors the sky; dry sand further up the beach.
    wet_end = 700 + scenery.profile(seed + 5, 200, 4) * 40
    wet = surf * (1 - scenery.below(wet_end, 20))
    refl = scenery.water(seed + 6, cv.img, horizon, 900, "#c8a088", ripple=2, streak=0.2)
    sandt = noise.fbm(seed + 7, 30, 5)
    ripples = np.sin(Y * 0.45 + noise.fbm(seed + 8, 80, 3) * 12) * 0.5 + 0.5
    dry = ramp(sandt, [(0, "#b89068"), (0.5, "#d4ac7c"), (1, "#e8c898")])
    dry = dry * (0.88 + 0.16 * ripples)[..., None]
    cv.paint(surf, dry)
    wetc = lerp(rgb("#8a6a50") * (0.9 + 0.2 * sandt)[..., None], refl, 0.55)
    cv.paint(wet, wetc)
    cv.paint(foam_line * (0.6 + 0.4 * lacef), rgb("#f4f0e8"), 0.9)
    sheet = np.exp(-((Y - shore[None, :] - 30) / 14) ** 2) * lacef
    cv.paint(sheet * surf, rgb("#e8ecec"), 0.5)
    # Hoof prints and shells on the dry sand; a dune with grass at the left.
    b = Batch()
    for _ in range(300):
        y = 700 + r.random() * 200
        x = r.random() * W
        s = 2 + 6 * (y - 700) / 200
        b.ellipse(x, y, s * 1.3, s * 0.6, rgb("#9a7450"), 0.5)
        b.ellipse(x, y - s * 0.3, s * 1.1, s * 0.4, rgb("#f0d4a8"), 0.4)
    for _ in range(60):
        y = 700 + r.random() * 200
        x = r.random() * W
        s = 3 + 5 * (y - 700) / 200
        b.ellipse(x, y, s, s * 0.7, rgb(["#f4e8e0", "#e8b8a0", "#c89080"][r.integers(3)]), 0.9)
    cv.apply(b)
    dune = shapes.polygon_mask(shapes.spline([(-20, 640), (120, 610), (260, 660), (380, 760),
                                              (440, 920), (-20, 920)], closed=True))
    cv.paint(dune, ramp(noise.fbm(seed + 9, 25, 4), [(0, "#c09a6a"), (1, "#e4c490")]))
    cv.apply(scenery.meadow_blades(seed + 10, dune * smoothstep(0.3, 0.6, noise.fbm(seed + 11, 40, 3)),
                                   1800, 900, 620, ["#8a9a50", "#aab060", "#6a7a40", "#c8c080"],
                                   length_near=60, length_far=25, width_near=2.2, lean=0.3))
    # The riders walking along the water's edge, with their reflections.
    keep = np.zeros((H, W), np.float32)
    riders = [(300, 600, 0.5, 1, "#3a2418", "#1e1410", "#f2f0ea", "#2a3a5a", "#1a1a1a"),
              (640, 655, 0.6, 1, "#f0ece0", "#e8e4d8", "#c83a30", "#d8ccb0", "#222222"),
              (960, 625, 0.55, -1, "#8a5228", "#e8d8b0", "#3a6ab0", "#3a3028", "#5a3a20")]
    before = cv.img.copy()
    for i, (x, y, s, f, coat, mane, shirt, trousers, helmet) in enumerate(riders):
        creatures.ground_shadow(cv, x, y + 3, 220 * s, 16 * s, 0.4, 8)
        keep = np.maximum(keep, horse_and_rider(cv, seed + 20 + 10 * i, x, y, s, f, coat, mane,
                                                shirt, trousers, helmet))
    # Mirror each figure in the wet sand below its hooves.
    drawn = np.abs(cv.img - before).sum(-1) > 0.02
    drawn = blur(drawn.astype(np.float32), 1.0)
    for (x, y, s, *_rest) in riders:
        span = np.abs(X - x) < 300 * s
        src_y = 2 * y - Y
        ok = (Y > y) & span & (src_y > y - 600 * s)
        rip = (noise.fbm(seed + 30, 12, 3, x=X * 0.5, y=Y * 3) - 0.5) * 8
        ref = sample(cv.img, X + rip, src_y)
        refm = sample(drawn, X + rip, src_y) * ok * wet * 0.45
        cv.paint(refm, ref * rgb("#c8b0a0"))
    return painterly(cv.img, seed, keep=keep)

"""Zebras grazing on the golden savannah under an acacia."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, scenery, creatures

SEED = 1012


def stripe_phase(body, lx, ly, spec_neck):
    """Stripe phase per pixel: bands across the legs, upright on the barrel,
    curving over the haunch, across the neck and thin on the face."""
    names = body.names()
    lab = body.labels()
    phase = lx / 26.0
    leg = np.zeros(lab.shape, bool)
    for i, n in enumerate(names):
        if "leg" in n:
            leg |= lab == i
    rump = np.zeros(lab.shape, bool)
    neck = np.zeros(lab.shape, bool)
    head = np.zeros(lab.shape, bool)
    for i, n in enumerate(names):
        if n.startswith("rump") or n.startswith("legH0") or n.startswith("farlegH0"):
            rump |= lab == i
        if n.startswith("neck") or n.startswith("withers"):
            neck |= lab == i
        if n in ("skull", "jaw", "muzzle") or n.startswith("face") or "ear" in n:
            head |= lab == i
    (nx0, ny0, _), (nx1, ny1, _) = spec_neck[0], spec_neck[-1]
    na = np.arctan2(ny1 - ny0, nx1 - nx0)
    nu = (lx - nx0) * np.cos(na) + (ly - ny0) * np.sin(na)
    phase = np.where(leg, ly / 15.0, phase)
    phase = np.where(rump & ~leg, np.hypot(lx + 60, ly + 160) / 24.0, phase)
    phase = np.where(neck, nu / 20.0, phase)
    phase = np.where(head, (nu - 200) / 9.0, phase)
    return phase


def draw_zebra(cv, seed, layout, x, y, s, facing, grazing):
    r = np.random.default_rng(seed)
    tf, near, far, lx, ly = creatures.figure(layout, x, y, s, facing, 7)
    creatures.ground_shadow(cv, x, y + 4 * s, 230 * s, 24 * s, 0.45, 10 * s)
    # Thin tail with a black tuft.
    creatures.tail(cv, r, tf, [(-235, -350), (-255, -280), (-250, -200)], 5 * s, "#2a2420",
                   "#141010", 60 * s, lean=-facing * 0.2, n_tuft=14, tuft_width=3 * s)
    neck = creatures.part(layout, "neck")[2]
    wob = (noise.fbm(seed, 40 * s, 3) - 0.5) * 0.9
    for body, dark in ((far, 0.72), (near, 1.0)):
        ph = stripe_phase(body, lx, ly, neck) + wob
        stripe = smoothstep(-0.25, 0.25, np.sin(ph * 2 * np.pi))
        # The belly stays whiter; stripes fade along its middle line.
        belly = smoothstep(-235, -205, ly) * (np.abs(lx) < 140)
        white = rgb("#f4f0e6") * (0.92 + 0.1 * noise.fbm(seed + 1, 20, 3))[..., None]
        black = rgb("#17130f")
        alb = lerp(black, white, np.maximum(stripe, belly * 0.85))
        d, m = creatures.paint_body(cv, body, alb * dark, depth=(70 if dark == 1 else 30) * s,
                                    shine=0.1, shininess=14, rim_light=0.12, ambient=0.45)
    creatures.coat(cv, seed + 2, d, near, facing, int(7000 * s * s), 7 * s, 1.4 * s, alpha=0.4)
    # Black muzzle, hooves, eye.
    mz = creatures.part(layout, "muzzle")
    mx, my = tf(mz[2], mz[3])
    cv.paint(shapes.coverage(shapes.ellipse(mx, my, mz[4] * s * 1.05, mz[5] * s * 1.05), 2) *
             shapes.coverage(near.sdf() + 1, 1.5), rgb("#1a1614"), 0.9)
    for hx in (185, -159, 123, -101):
        cv.paint(shapes.coverage(shapes.box(*tf(hx, -7), 14 * s, 8 * s, 0, 3 * s), 1),
                 rgb("#1a1612"))
    sk = creatures.part(layout, "skull")
    ex, ey = tf(sk[2] + 4, sk[3] - 8)
    keep = creatures.eye(cv, ex, ey, 7 * s)
    # Upright mane of black and white bristles.
    b = Batch()
    for k, (px, py, nxl, nyl, rad) in enumerate(creatures.crest(neck, 40)):
        a0 = tf(px + nxl * rad * 0.8, py + nyl * rad * 0.8)
        a1 = tf(px + nxl * (rad + 22), py + nyl * (rad + 22))
        c = rgb("#141010") if (k // 2) % 2 == 0 else rgb("#e8e4da")
        b.line([a0, a1], 5 * s, c, 0.95)
    cv.apply(b)
    return keep


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    sky = scenery.sky(seed, [(0, "#3a78c0"), (0.7, "#a8c8e0"), (1, "#e8e0c8")], cloud_cover=0.55,
                      horizon=420, sun=(0.8, 0.1))
    cv = Canvas(sky)
    hills = 380 + scenery.profile(seed + 1, 300, 4) * 60
    hm = scenery.below(hills, 2)
    cv.paint(hm, scenery.haze(ramp(noise.fbm(seed + 2, 60, 4), [(0, "#6a7a80"), (1, "#8a9a98")]),
                              0.35, "#c0d0d8"))
    grass, pm, plain = scenery.plain(seed + 3, 440, 20, [(0, "#a07a38"), (0.5, "#c89a48"), (1, "#e0bc68")],
                                     "#b8a070", 0.35, 470, 80)
    patches = smoothstep(0.55, 0.75, noise.fbm(seed + 5, 120, 4, x=X, y=Y * 2.5))
    grass = lerp(grass, rgb("#8a8a48"), patches * 0.4)
    reds = smoothstep(0.6, 0.8, noise.fbm(seed + 15, 90, 4))
    grass = lerp(grass, rgb("#b06a3a"), reds * 0.45)
    cv.paint(pm, grass)
    # Stones and dry tussocks scattered in the foreground.
    b = Batch()
    for _ in range(70):
        y = 560 + r.random() * 340
        x = r.random() * W
        s = (3 + 14 * (y - 500) / 400) * (0.6 + 0.8 * r.random())
        b.ellipse(x + s * 0.2, y + s * 0.25, s * 1.2, s * 0.55, rgb("#5a4630"), 0.5)
        b.ellipse(x, y, s, s * 0.6, rgb(["#a09080", "#8a7a6a", "#b8a890"][r.integers(3)]), 1)
        b.ellipse(x - s * 0.3, y - s * 0.2, s * 0.4, s * 0.2, rgb("#d8ccb8"), 0.7)
    cv.apply(b)
    # Acacia: a flat crown on a crooked trunk, far bushes on the plain.
    b = Batch()
    for _ in range(40):
        x = r.random() * W
        yb = scenery.at(plain, x) + 5 + r.random() * 20
        s = 10 + r.random() * 18
        b.ellipse(x, yb - s * 0.4, s * 1.5, s * 0.6, rgb("#4a5a2a") * (0.8 + 0.4 * r.random()), 1)
    cv.apply(b)
    b = Batch()
    tips = []
    scenery.branches(b, seed + 6, 1010, 520, -np.pi / 2 - 0.1, 150, 20, 4, "#3a2a1e",
                     spread=0.75, shrink=0.8, tips=tips)
    cv.apply(b)
    crown = np.zeros((H, W), np.float32)
    for tx, ty, _ in tips:
        crown = np.maximum(crown, shapes.coverage(shapes.ellipse(tx, ty - 8, 70, 22), 6))
    crown *= Y < 400
    cv.apply(scenery.foliage(seed + 7, crown, 1600, 8, ["#1e2e14", "#2e4420", "#46602c", "#6a7a3a"]))
    # The herd: two grazing, one looking up.
    keep = np.zeros((H, W), np.float32)
    herd = [(creatures.HORSE_GRAZING, 190, 590, 0.5, 1, True),
            (creatures.HORSE_GRAZING, 960, 610, 0.55, 1, True),
            (creatures.HORSE, 690, 850, 0.95, -1, False)]
    for i, (layout, x, y, s, f, g) in enumerate(herd):
        keep = np.maximum(keep, draw_zebra(cv, seed + 20 + 10 * i, layout, x, y, s, f, g))
        hx, hy = creatures.placer(x, y, s, f)(295, -40)
        head = shapes.coverage(shapes.circle(hx, hy, 60 * s), 10)
        cv.apply(scenery.meadow_blades(seed + 9 + i, smoothstep(y - 40 * s, y - 10 * s, Y) *
                                       (1 - smoothstep(y + 5, y + 40, Y)) * (np.abs(X - x) < 300 * s) *
                                       (1 - head),
                                       int(1200 * s), 900, 430, ["#a07a38", "#c89a48", "#e0c070"],
                                       length_near=50, length_far=6, width_near=2.4))
    cv.apply(scenery.meadow_blades(seed + 30, smoothstep(450, 520, Y) * (1 - smoothstep(880, 900, Y)) * 0.35,
                                   5000, 900, 430, ["#a07a38", "#c89a48", "#e0c070", "#8a6a30"],
                                   length_near=46, length_far=5, width_near=2.4))
    return painterly(cv.img, seed, keep=keep)

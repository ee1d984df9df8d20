"""A lone pointed peak: a steep rock pyramid with a lit and a shaded face,
snow in its gullies, a glacier at its foot, firs and a flower meadow in
front."""
import numpy as np

from motifkit import W, H, Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, light
from . import welt

SEED = 2001

LIGHT = np.array([-0.62, -0.42, 0.66])


def interp_line(points, jitter_seed, amp, scale, n=W):
    """Per-column y of a polyline through points (x, y), roughened."""
    px = np.array([p[0] for p in points], np.float32)
    py = np.array([p[1] for p in points], np.float32)
    y = np.interp(np.arange(n, dtype=np.float32), px, py)
    return y + welt.line1d(jitter_seed, scale, 6) * amp


def sky(seed):
    def where(xx, yy):
        # A banner cloud streaming right of the summit, a bank of cumulus low
        # on the left, wisps along the top and at the sides.
        band = np.exp(-((yy - 200) / 120) ** 2) * smoothstep(560, 760, xx)
        low = np.exp(-((yy - 430) / 110) ** 2)
        top = np.exp(-((yy - 40) / 90) ** 2) * 0.7
        sides = smoothstep(380, 120, xx) + smoothstep(1000, 1180, xx)
        return np.clip(0.3 + 0.9 * band + 0.45 * low + top + 0.4 * sides, 0, 1.3)

    return welt.day_sky(seed, stops=[(0, "#1f4f8f"), (0.35, "#3f78b8"), (0.7, "#86aed6"), (1, "#c9dcec")],
                        horizon=H, cover=0.48, scale=170, sun=(-1.0, -0.6), where=where)


def peak(seed):
    """The pyramid: mask, colour and its skyline."""
    x, y = coords()
    top = interp_line([(0, 520), (150, 488), (290, 420), (390, 330), (452, 262), (500, 190),
                       (540, 128), (572, 80), (596, 46), (612, 34), (626, 40), (640, 60),
                       (668, 100), (712, 160), (760, 214), (800, 250), (838, 262), (872, 300),
                       (950, 366), (1060, 410), (1200, 446)], seed, 10, 60)
    top = top + welt.line1d(seed + 1, 9, 3) * 4
    mask = welt.under(top, 1.2)
    # The front ridge coming down towards the viewer splits the faces.
    ry = np.array([34, 120, 220, 330, 430, 540, 660], np.float32)
    rx = np.array([614, 606, 590, 572, 556, 530, 490], np.float32)
    ridge_x = np.interp(y, ry, rx) + (noise.fbm(seed + 2, 40, 4, x=x * 0.1, y=y) - 0.5) * 18
    right = smoothstep(-1.2, 1.2, x - ridge_x)
    hgt01 = np.clip(1 - (y - 40) / 520, 0, 1)
    lit_r = [(0, "#6a5540"), (0.5, "#a08266"), (1, "#d0b08a")]
    dark_r = [(0, "#1e2434"), (0.5, "#323b50"), (1, "#4c5672")]
    col_l, lam_l, _ = welt.shade_rock(seed + 10, x, y, np.array([-0.62, -0.18, 0.76]), 2.3, 22,
                                      lit_r, dark_r, -0.12 + 0.1 * hgt01, LIGHT)
    col_r, lam_r, _ = welt.shade_rock(seed + 20, x, y, np.array([0.7, -0.16, 0.7]), 0.85, 22,
                                      lit_r, dark_r, 0.04 + 0.08 * hgt01, LIGHT)
    col = lerp(col_l, col_r, right)
    # The ridge crest catches the light.
    crest = np.exp(-((x - ridge_x - 3) / 6) ** 2) * mask
    col = lerp(col, rgb("#e8dcc8"), crest * 0.35)
    # Snow along the summit ridges.
    d_top = y - top[None, :]
    col = lerp(col, rgb("#f6f2ea") * (1 - 0.45 * right)[..., None],
               np.exp(-(d_top / 4) ** 2) * 0.55 * (d_top > 0))
    # Air between: the foot is hazier and bluer than the summit.
    col = lerp(col, rgb("#a8bdd6"), np.clip((y - 240) / 700, 0, 0.45))
    return mask, col.astype(np.float32), top


def foothills(cv, seed):
    """The glacier at the foot of the peak and darker shoulders beside it."""
    x, y = coords()
    gl_top = interp_line([(0, 600), (200, 566), (380, 548), (620, 556), (860, 548), (1200, 575)],
                         seed + 30, 10, 50)
    g = welt.under(gl_top, 1.5)
    # Crevasses: curved cracks across the flow, closer together far away.
    bend = 0.0006 * (x - 560) ** 2
    cre = noise.ridged(seed + 31, 34, 4, x=x * 0.25, y=(y - bend) * 2.2)
    ice = ramp(noise.fbm(seed + 32, 60, 4), [(0, "#a6bbd4"), (0.5, "#d8e3ee"), (1, "#f6f8fb")])
    ice = ice * (1 - 0.3 * smoothstep(0.6, 0.95, cre))[..., None]
    ice = lerp(ice, rgb("#4e6486"), smoothstep(0.82, 0.97, cre) * 0.8)
    # The peak's shadow falls across the right half of the ice.
    ice = ice * (1.05 - 0.35 * smoothstep(500, 760, x + (noise.fbm(seed + 33, 40, 3) - 0.5) * 80))[..., None]
    # Dark bands of moraine rubble ride on the ice down from the rock.
    wob = (noise.fbm(seed + 34, 60, 3) - 0.5) * 40
    for cx0, slope, wd in ((300, -0.9, 10), (700, 0.6, 8), (520, -0.2, 6)):
        dband = np.abs(x - (cx0 + (y - 550) * slope + wob))
        rub = smoothstep(wd, wd * 0.3, dband) * smoothstep(0.3, 0.6, noise.fbm(seed + 35, 10, 3))
        ice = lerp(ice, rgb("#5a5248") * (0.8 + 0.4 * noise.fbm(seed + 36, 5, 2))[..., None], rub * 0.85)
    cv.paint(g, ice)
    for side, pts, sd in ((0, [(0, 545), (110, 530), (250, 566), (420, 636), (640, 710)], 40),
                          (1, [(560, 710), (740, 640), (900, 584), (1040, 552), (1200, 528)], 50)):
        line = interp_line(pts, seed + sd, 14, 45)
        m = welt.under(line, 1.5)
        m = m * (smoothstep(-4, 4, 600 - x) if side == 0 else smoothstep(-4, 4, x - 600))
        nb = np.array([-0.4, -0.3, 0.86]) if side == 0 else np.array([0.45, -0.3, 0.84])
        col, lam, _ = welt.shade_rock(seed + sd + 1, x, y, nb, 1.57 + (0.6 if side == 0 else -0.6), 12,
                                      [(0, "#4a463e"), (0.5, "#77705f"), (1, "#a29680")],
                                      [(0, "#22262e"), (0.5, "#343a44"), (1, "#4c5260")], 0.05, LIGHT)
        col = lerp(col, rgb("#98aec8"), 0.2)
        cv.paint(m, col)


def lower_slopes(cv, seed):
    """Forested slopes and the meadow in front."""
    x, y = coords()
    r = np.random.default_rng(seed)
    # Far slope with fir forest.
    far = interp_line([(0, 610), (250, 660), (520, 720), (760, 690), (1000, 640), (1200, 615)],
                      seed + 60, 18, 80)
    m = welt.under(far, 1.5)
    base = ramp(noise.fbm(seed + 61, 70, 4), [(0, "#1d3324"), (0.5, "#2c4a30"), (1, "#4a6a3a")])
    cv.paint(m, base)
    cv.apply(welt.forest(seed + 62, far, 90, 10, 900, ["#1f3a26", "#28462c", "#345532", "#1a3020"],
                         46, 16, light=(-1, 0)))
    # Near meadow.
    near = interp_line([(0, 760), (300, 745), (600, 790), (900, 770), (1200, 740)], seed + 70, 14, 90)
    m = welt.under(near, 1.5)
    mead = ramp(noise.fbm(seed + 71, 60, 5), [(0, "#3f6a26"), (0.5, "#6b9436"), (1, "#a4b850")])
    mead = mead * (0.85 + 0.3 * noise.fbm(seed + 72, 14, 3))[..., None]
    cv.paint(m, mead)
    # Boulders.
    for i, (bx, by, br) in enumerate([(180, 842, 60), (1010, 820, 44), (700, 872, 36), (415, 808, 26)]):
        d = shapes.ellipse(bx, by, br * 1.4, br * 0.8, r.normal(0, 0.15))
        d = d + (noise.fbm(seed + 80 + i, 14, 3) - 0.5) * br * 0.5
        bm = shapes.coverage(d, 1.5)
        hh = light.height_from_sdf(d, br * 0.9)
        nn = light.normals(hh + noise.fbm(seed + 90 + i, 8, 3) * 6)
        alb = ramp(noise.fbm(seed + 95 + i, 12, 4), [(0, "#5a5650"), (0.6, "#8c867a"), (1, "#b4aa96")])
        col = light.shade(alb, nn, light=(-0.6, -0.5, 0.6), ambient=0.3, strength=1.0, shine=0.08)
        lich = smoothstep(0.7, 0.85, noise.fbm(seed + 97 + i, 9, 3))
        col = lerp(col, rgb("#a8a060"), lich * 0.5)
        cv.img = cv.img * (1 - 0.5 * light.cast_shadow(bm, 16, 6, 8))[..., None]
        cv.paint(bm, col)
    cv.apply(welt.grass_strokes(seed + 73, m, 9000, 750, 900, ["#4f7a2a", "#7aa03a", "#9cbc4e", "#3a5e22"],
                                len_far=6, len_near=30, w_far=1.2, w_near=3.2, lean=0.1))
    cv.apply(welt.flowers(seed + 100, m * smoothstep(770, 820, y), 520,
                          ["#f4e04a", "#ffffff", "#d64a8a", "#8a6ad8", "#f08a2a"], size=(1.2, 4.0),
                          y_far=760, y_near=900))
    # Big firs framing the picture at the sides.
    b = Batch()
    for (tx, ty, th) in [(40, 905, 420), (110, 880, 300), (1150, 910, 460), (1080, 870, 280),
                         (1000, 800, 150), (240, 790, 120)]:
        welt.conifer(b, tx, ty, th, "#2e5a34", r, light=(-1, 0), width=0.3)
    cv.apply(b)


def render(seed):
    x, y = coords()
    cv = Canvas(sky(seed))
    mask, col, top = peak(seed)
    # A soft haze glow just above the crest line.
    cv.img = lerp(cv.img, rgb("#e6eef6"), np.clip(1 - (top[None, :] - y) / 14, 0, 1) * (y < top[None, :]) * 0.25)
    cv.paint(mask, col)
    foothills(cv, seed)
    lower_slopes(cv, seed)
    return painterly(cv.img, seed)

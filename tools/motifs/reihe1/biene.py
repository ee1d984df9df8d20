"""A honey bee gathering on a yellow flower in a summer meadow."""
import numpy as np

from motifkit import (W, H, Canvas, Batch, blur, coords, lerp, ramp, rgb, smoothstep, painterly,
                      hair)
from motifkit import noise, shapes, light, scenery

SEED = 1002


def background(seed):
    X, Y = coords()
    r = np.random.default_rng(seed)
    f = noise.fbm(seed, 180, 5)
    t = np.clip(Y / H + (f - 0.5) * 0.3, 0, 1)
    img = ramp(t, [(0, "#6f9a48"), (0.4, "#5a8a3a"), (0.75, "#3f6e2c"), (1, "#2a4e22")])
    sky = scenery.sky(seed + 7, [(0, "#5a8fd0"), (1, "#cfe0f0")], cloud_cover=0.5, horizon=260,
                      sun=(0.2, 0.0))
    trees = 150 + scenery.profile(seed + 8, 90) * 90
    crowns = scenery.below(trees, 2.0)
    img = lerp(sky, ramp(noise.fbm(seed + 10, 25, 4), [(0, "#1e3a20"), (1, "#4a6a38")]), crowns)
    img = lerp(img, ramp(t, [(0, "#6f9a48"), (0.4, "#5a8a3a"), (0.75, "#3f6e2c"), (1, "#2a4e22")]),
               smoothstep(0, 90, Y - trees[None, :] - 40))
    cv = Canvas(img)
    cv.apply(scenery.foliage(seed + 11, crowns * (1 - smoothstep(0, 60, Y - trees[None, :] - 30)),
                             900, 14, ["#1a3018", "#2c4a26", "#3e6432", "#5a8040", "#7a9a50"]))
    # A meadow out of focus: stalks, other flowers and light.
    b = Batch()
    for _ in range(160):
        x = r.random() * W
        y0 = 330 + r.random() * 570
        b.line([(x, y0), (x + r.normal(0, 20), y0 - 80 - r.random() * 160)], 3 + r.random() * 5,
               rgb("#5a8a38") * (0.7 + 0.6 * r.random()), 0.6)
    cv.apply(b)
    cols = ["#f0d030", "#f4e070", "#a070c8", "#c090e0", "#ffffff", "#e08030", "#f0c0d0"]
    b = Batch()
    for _ in range(120):
        x = r.random() * W
        y = 180 + r.random() ** 0.8 * 720
        s = 8 + r.random() * 26 * (0.4 + y / H)
        c = rgb(cols[r.integers(len(cols))]) * (0.8 + 0.3 * r.random())
        for k in range(7):
            a = k * 2 * np.pi / 7 + r.random()
            b.ellipse(x + np.cos(a) * s * 0.6, y + np.sin(a) * s * 0.4, s * 0.55, s * 0.35, c, 0.55)
        b.ellipse(x, y, s * 0.3, s * 0.25, rgb("#8a5a20"), 0.6)
    cv.apply(b)
    cv.apply(scenery.bokeh(seed + 3, 70, 6, 30, ["#fff8d0", "#e0f0b0", "#ffffff"], (0.1, 0.3)))
    cv.img = blur(cv.img, 3.0)
    return cv


def draw_flower(cv, seed, cx, cy, rx, ry, r):
    X, Y = coords()
    n = 22
    petals = []
    for i in range(n):
        a = i * 2 * np.pi / n + r.normal(0, 0.05)
        ln = (1.0 + 0.15 * r.normal()) * 1.65
        petals.append((np.sin(a), a, ln))
    # Back petals first (those pointing away, up the picture).
    for sa, a, ln in sorted(petals):
        ex, ey = np.cos(a), np.sin(a)
        base = (cx + ex * rx * 0.8, cy + ey * ry * 0.8)
        tip = (cx + ex * rx * ln * 1.15, cy + ey * ry * ln * 1.15 + 40 * (ey > 0) * ey)
        wd = 46 + 8 * r.normal()
        nx, ny = -(tip[1] - base[1]), tip[0] - base[0]
        l = np.hypot(nx, ny)
        nx, ny = nx / l * wd / 2, ny / l * wd / 2
        mid = ((base[0] + tip[0]) / 2, (base[1] + tip[1]) / 2)
        pts = [base, (mid[0] + nx, mid[1] + ny), (tip[0] + nx * 0.3, tip[1] + ny * 0.3),
               tip, (tip[0] - nx * 0.3, tip[1] - ny * 0.3), (mid[0] - nx, mid[1] - ny)]
        pts = shapes.spline(pts, closed=True, n=8)
        m = shapes.polygon_mask(pts)
        dx, dy = tip[0] - base[0], tip[1] - base[1]
        L = np.hypot(dx, dy)
        u = np.clip(((X - base[0]) * dx + (Y - base[1]) * dy) / (L * L), 0, 1)
        v = ((X - base[0]) * -dy + (Y - base[1]) * dx) / L / (wd / 2)
        groove = np.exp(-(v / 0.18) ** 2)
        streak = noise.fbm(seed + i if False else seed, 6, 3, x=u * 40 + a * 50, y=v * 30)
        tone = ramp(u, [(0, "#d06010"), (0.25, "#f0a010"), (0.6, "#f8d020"), (1, "#fce860")])
        tone = tone * (0.88 + 0.2 * streak - 0.12 * groove)[..., None]
        if sa < 0:
            tone = tone * 0.82
        h = light.height_from_mask(m, 14) + 5 * np.abs(v).clip(0, 1) * m
        col = light.shade(tone, light.normals(h, 0.9), ambient=0.55, strength=0.6, shine=0.1)
        cv.img = cv.img * (1 - 0.3 * light.cast_shadow(m, 5, 9, 7))[..., None]
        cv.paint(m, col)
    # The domed centre of florets in a spiral.
    d = shapes.ellipse(cx, cy, rx, ry)
    m = shapes.coverage(d)
    hgt = light.height_from_sdf(d, 60)
    phi = np.pi * (3 - np.sqrt(5))
    k = np.arange(900)
    px = cx + np.sqrt(k / 900) * rx * np.cos(k * phi)
    py = cy + np.sqrt(k / 900) * ry * np.sin(k * phi)
    f1, f2, cid = noise.worley(seed + 5, 11)
    florets = np.clip(f1 / 8, 0, 1)
    base = ramp(np.clip(-d / 60 + (cid - 0.5) * 0.3, 0, 1),
                [(0, "#d08018"), (0.4, "#a05a10"), (1, "#6a3408")])
    base = base * (1.1 - 0.45 * florets)[..., None]
    col = light.shade(base, light.normals(hgt, 0.8), ambient=0.45, strength=0.75, shine=0.1)
    cv.img = cv.img * (1 - 0.4 * light.cast_shadow(m, 4, 10, 10))[..., None]
    cv.paint(m, col)
    b = Batch()
    for x, y in zip(px, py):
        b.ellipse(x, y, 2.2, 1.6, rgb("#f4c040") * (0.8 + 0.4 * r.random()), 0.7)
    cv.apply(b)


def draw_bee(cv, seed, r):
    X, Y = coords()
    keep = np.zeros((H, W), np.float32)
    # Wings behind, the far pair first.
    def wing(x0, y0, ang, ln, wd, alpha):
        d = shapes.ellipse(x0 + np.cos(ang) * ln * 0.5, y0 + np.sin(ang) * ln * 0.5, ln * 0.5, wd,
                           ang)
        m = shapes.coverage(d, 1.2)
        c, s = np.cos(ang), np.sin(ang)
        u = ((X - x0) * c + (Y - y0) * s) / ln
        v = (-(X - x0) * s + (Y - y0) * c) / wd
        veins = np.exp(-(np.abs(((u * 5 + v * 0.8) % 1) - 0.5) / 0.03) ** 2) * 0.5 \
            + np.exp(-(np.abs(v + 0.3 - 0.3 * u) / 0.025) ** 2)
        glass = ramp(np.clip(u, 0, 1), [(0, "#c8d8e8"), (0.5, "#e8f0f8"), (1, "#d8c8f0")])
        cv.paint(m, cv.img * 0.55 + glass * 0.5, alpha)
        cv.paint(m * np.clip(veins, 0, 1), rgb("#3a2a18"), 0.6)
        edge = np.exp(-((d + 1) / 1.2) ** 2)
        cv.paint(edge, rgb("#4a3a28"), 0.6)
    wing(610, 400, np.radians(-18), 260, 58, 0.55)
    # Legs gripping the florets.
    b = Batch()
    legs = [((560, 470), (520, 540), (500, 600)), ((610, 480), (600, 560), (590, 610)),
            ((660, 480), (720, 540), (760, 600)), ((540, 470), (470, 510), (450, 560))]
    for j, pts in enumerate(legs):
        b.line(pts, 9 if j != 2 else 12, rgb("#1e140c"), 1.0)
    cv.apply(b)
    # Pollen basket on the hind leg.
    pb = shapes.ellipse(728, 548, 22, 16, 0.7)
    pm = shapes.coverage(pb)
    cv.paint(pm, light.shade(ramp(noise.fbm(seed + 8, 5, 3), [(0, "#d07010"), (1, "#f8b030")]),
                             light.normals(light.height_from_sdf(pb, 14)), ambient=0.5))
    # Body: head, thorax, abdomen.
    body = shapes.Body(blend=14)
    body.ellipse("abd", 760, 468, 138, 84, np.radians(14))
    body.ellipse("tho", 600, 430, 82, 76)
    body.ellipse("head", 478, 455, 58, 64, np.radians(-10))
    d = body.sdf()
    m = shapes.coverage(d, 1.5)
    lab = body.labels()
    ax, ay = 620, 440
    ang = np.radians(12)
    u = (X - ax) * np.cos(ang) + (Y - ay) * np.sin(ang)
    seg = ((u - 100) / 48 + (noise.fbm(seed, 30, 2) - 0.5) * 0.25) % 1.0
    yellow = ramp(noise.fbm(seed + 1, 20, 3), [(0, "#b07810"), (1, "#e8a828")])
    black = rgb("#24180c")
    abd = lerp(yellow, black, smoothstep(0.5, 0.62, seg))
    abd = lerp(abd, rgb("#f0d890"), np.exp(-((seg - 0.05) / 0.06) ** 2) * 0.5)
    abd = lerp(abd, black, smoothstep(860, 920, X * np.cos(ang) + Y * np.sin(ang)))
    tho = ramp(noise.fbm(seed + 2, 12, 3), [(0, "#6a4818"), (0.6, "#a07030"), (1, "#d0a050")])
    head = ramp(noise.fbm(seed + 3, 12, 3), [(0, "#120c08"), (1, "#3a2a18")])
    alb = np.where((lab == 0)[..., None], abd, np.where((lab == 1)[..., None], tho, head))
    alb = blur(alb, 2.0)
    hgt = light.height_from_sdf(d, 70)
    col = light.shade(alb, light.normals(hgt, 0.9), ambient=0.45, strength=0.8, shine=0.25,
                      shininess=25, rim_light=0.15)
    cv.img = cv.img * (1 - 0.45 * light.cast_shadow(m, 10, 40, 18))[..., None]
    cv.paint(m, col)
    # Fuzz: hairs standing out of the body, longest on the thorax.
    gy, gx = np.gradient(blur(d, 6))
    outward = np.arctan2(gy, gx).astype(np.float32)
    fuzz = shapes.coverage(d + 3, 8) * (0.3 + 0.7 * (lab == 1)) + shapes.coverage(-d - 14, 10) * 0.6
    hair(cv, seed + 10, fuzz, 9000, outward, np.where(lab == 1, 16.0, 9.0).astype(np.float32),
         1.6, jitter=0.15, alpha=0.8, light=0.3)
    # Eye, antennae, mouthparts.
    eye = shapes.ellipse(470, 440, 26, 38, np.radians(-15))
    em = shapes.coverage(eye)
    cv.paint(em, light.shade(rgb("#20160e") * np.ones((H, W, 3), np.float32),
                             light.normals(light.height_from_sdf(eye, 22)), shine=0.6,
                             shininess=40, ambient=0.6))
    keep = np.maximum(keep, shapes.coverage(eye - 4, 4))
    b = Batch()
    b.line([(470, 410), (455, 350), (410, 300)], 5, rgb("#1a120a"), 1)
    b.line([(490, 405), (500, 340), (470, 290)], 5, rgb("#1a120a"), 1)
    b.line([(432, 490), (420, 515)], 6, rgb("#2a1a0c"), 1)
    b.ellipse(462, 430, 6, 9, rgb("#c8c0b8"), 0.7)
    cv.apply(b)
    # Near wings over the body.
    wing(600, 395, np.radians(-30), 290, 60, 0.5)
    wing(605, 405, np.radians(-6), 220, 44, 0.45)
    return keep


def render(seed):
    r = np.random.default_rng(seed)
    cv = background(seed)
    X, Y = coords()
    # Stalk and leaves of the flower.
    stalk = shapes.polyline_mask(shapes.bezier((640, 700), (660, 780), (620, 860), (650, 910), 20), 34)
    cv.paint(stalk, ramp(noise.fbm(seed + 4, 20, 3), [(0, "#2e5a20"), (1, "#5a8a34")]))
    draw_flower(cv, seed + 20, 610, 610, 250, 110, r)
    keep = draw_bee(cv, seed + 40, r)
    return painterly(cv.img, seed, keep=keep)

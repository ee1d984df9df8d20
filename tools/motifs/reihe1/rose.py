"""A red rose in full bloom with leaves and a bud, before a leafy garden."""
import numpy as np

from motifkit import (W, H, Canvas, blur, coords, lerp, ramp, rgb, smoothstep, painterly)
from motifkit import noise, shapes, light, scenery

SEED = 1001


def leaf_outline(x, y, angle, length, width, serr=0.05, n=60, bend=0.15):
    """Points of a serrated leaf from its stalk end (x, y)."""
    t = np.linspace(0, 1, n)
    prof = np.sin(np.pi * t ** 0.8) ** 0.9 * width / 2
    saw = (1 - ((t * 13) % 1.0)) * serr * width * (t > 0.08)
    side = prof + saw * np.sin(np.pi * t)
    mid = np.stack([t * length, bend * length * t * t], 1)
    left = mid + np.stack([np.zeros(n), -side], 1)
    right = mid + np.stack([np.zeros(n), side], 1)
    pts = np.vstack([left, right[::-1]])
    c, s = np.cos(angle), np.sin(angle)
    return np.stack([x + pts[:, 0] * c - pts[:, 1] * s, y + pts[:, 0] * s + pts[:, 1] * c], 1)


def draw_leaf(cv, seed, x, y, angle, length, width, tone=0.0, bend=0.15):
    X, Y = coords()
    pts = leaf_outline(x, y, angle, length, width, bend=bend)
    m = shapes.polygon_mask(pts)
    c, s = np.cos(angle), np.sin(angle)
    u = ((X - x) * c + (Y - y) * s) / length
    v = (-(X - x) * s + (Y - y) * c)
    v = v - bend * length * np.clip(u, 0, 1) ** 2
    vn = v / (width / 2)
    base = ramp(np.clip(u + (noise.fbm(seed, 60, 3) - 0.5) * 0.4, 0, 1),
                [(0, "#1d4a1c"), (0.5, "#2f6a27"), (1, "#3f7f2e")])
    base = base * (1 + tone)
    # Veins: the midrib and side veins running out toward the tip.
    midrib = np.exp(-(vn / 0.04) ** 2)
    side = np.abs(((u * 6 - np.abs(vn) * 1.4 + noise.fbm(seed + 1, 30, 2) * 0.3) % 1.0) - 0.5)
    veins = np.exp(-(side / 0.035) ** 2) * (np.abs(vn) < 0.9) * (u > 0.05)
    blotch = noise.fbm(seed + 2, 25, 4)
    base = lerp(base, rgb("#8a9a3a"), smoothstep(0.7, 1.0, np.abs(vn)) * 0.35 + smoothstep(0.75, 0.95, blotch) * 0.3)
    base = base * (1 + 0.3 * midrib[..., None] + 0.12 * veins[..., None])
    h = light.height_from_mask(m, 22) + 6 * (1 - np.abs(vn)).clip(0, 1) * m
    h = h - 1.2 * veins * m
    n = light.normals(h, 0.9)
    col = light.shade(base, n, ambient=0.45, strength=0.75, shine=0.25, shininess=30)
    cv.img = cv.img * (1 - 0.35 * light.cast_shadow(m, 10, 14, 10))[..., None]
    cv.paint(m, col)


def background(seed):
    X, Y = coords()
    f = noise.fbm(seed, 220, 5)
    img = ramp(f, [(0, "#0c2010"), (0.35, "#1c4420"), (0.65, "#3b6e30"), (1, "#7a9a48")])
    cv = Canvas(img)
    r = np.random.default_rng(seed)
    # Out-of-focus leaves behind the rose, softer the further back.
    for i in range(70):
        x, y = r.random() * W, r.random() * H
        ang = r.random() * 2 * np.pi
        ln = 90 + r.random() * 150
        pts = leaf_outline(x, y, ang, ln, ln * 0.5, bend=r.normal(0, 0.2))
        m = blur(shapes.polygon_mask(pts), 2.5 + r.random() * 3)
        g = rgb(["#2e5e26", "#4d7f34", "#25502a", "#6b8f3c", "#1f4430", "#5c7a2a"][i % 6])
        g = g * (0.8 + 0.5 * r.random())
        shade = ramp(np.clip((X - x) * np.cos(ang) / ln + (Y - y) * np.sin(ang) / ln, 0, 1),
                     [(0, g * 0.7), (1, np.minimum(g * 1.3, 1))])
        cv.paint(m, shade, 0.85)
    # Sunlight spots through the leaves.
    cv.apply(scenery.bokeh(seed + 3, 90, 8, 38, ["#d8e8a0", "#f4f0c0", "#a8c870", "#e8d0d8"],
                           (0.12, 0.35)))
    # Another rose far behind, out of focus.
    draw_bloom(cv, seed + 500, 120, 110, 0.42, r)
    cv.img = blur(cv.img, 1.0)
    X, Y = coords()
    far = 1 - smoothstep(180, 300, np.hypot(X - 120, Y - 110))
    cv.img = lerp(cv.img, blur(cv.img, 3.0), far)
    return cv


def petal_outline(cx, cy, a, hw, r_in, r_out, squash, r, points=9):
    pts = []
    ang = np.linspace(a - hw, a + hw, points)
    for i, t in enumerate(ang):
        k = i / (points - 1)
        rad = r_out * (0.86 + 0.14 * np.sin(np.pi * k) ** 0.5) * (1 + r.normal(0, 0.03))
        pts.append((cx + np.cos(t) * rad, cy + np.sin(t) * rad * squash))
    # Close the petal towards its base near the heart of the flower.
    for t in (a + hw * 0.6, a, a - hw * 0.6):
        pts.append((cx + np.cos(t) * r_in, cy + np.sin(t) * r_in * squash))
    return shapes.spline(pts, closed=True, n=10)


def draw_petal(cv, seed, cx, cy, a, hw, r_in, r_out, squash, dark, r):
    X, Y = coords()
    r_out = r_out * (0.88 + 0.22 * r.random())
    pts = petal_outline(cx, cy, a, hw * (0.85 + 0.3 * r.random()), r_in, r_out, squash, r)
    m = shapes.polygon_mask(pts)
    if m.max() <= 0:
        return
    d = shapes.polygon_sdf(pts, margin=8)
    rr = np.hypot(X - cx, (Y - cy) / squash)
    t = np.clip((rr - r_in) / (r_out - r_in), 0, 1)
    th = np.arctan2((Y - cy) / squash, X - cx)
    streak = noise.fbm(seed, 8, 3, x=th * 260, y=rr * 0.08)
    base = ramp(np.clip(t + (streak - 0.5) * 0.25, 0, 1),
                [(0, "#4a0410"), (0.35, "#8e0c1e"), (0.75, "#c41a30"), (1, "#e03448")])
    base = base * (1 - dark) * (0.9 + 0.2 * streak)[..., None]
    # The rolled rim: a light band with a dark seam just inside it.
    rim = np.exp(-((d + 2) / 2.5) ** 2) * smoothstep(0.5, 0.95, t) * (0.5 + streak)
    seam = np.exp(-((d + 8) / 4.0) ** 2) * smoothstep(0.55, 0.95, t)
    base = base * (1 - 0.2 * seam)[..., None]
    base = lerp(base, rgb("#e85a6e"), rim * 0.45)
    h = light.height_from_mask(m, 30) + 10 * t * m
    n = light.normals(h, 0.8)
    col = light.shade(base, n, ambient=0.5, strength=0.7, shine=0.18, shininess=16,
                      rim_light=0.05, shadow_tint=(0.8, 0.85, 1.1))
    # The petal above darkens what lies under its edge.
    cv.img = cv.img * (1 - 0.45 * light.cast_shadow(m, 4, 8, 8))[..., None]
    cv.paint(m, col)


def draw_heart(cv, seed, cx, cy, rad, squash, r):
    """The tight spiral of inner petals."""
    X, Y = coords()
    base = shapes.ellipse(cx, cy, rad, rad * squash)
    cv.paint(shapes.coverage(base, 2), ramp(np.clip(-base / rad, 0, 1),
                                            [(0, "#6a0814"), (1, "#2a0206")]))
    rho = rad * 0.95
    th = 0.3
    for k in range(11):
        ox = cx + np.cos(th + np.pi) * rho * 0.18
        oy = cy + np.sin(th + np.pi) * rho * 0.18 * squash
        outer = shapes.ellipse(ox, oy, rho, rho * squash * 0.95)
        inner = shapes.ellipse(ox + np.cos(th) * rho * 0.28, oy + np.sin(th) * rho * 0.28 * squash,
                               rho * 0.86, rho * squash * 0.84)
        band = shapes.subtract(outer, inner)
        m = shapes.coverage(band, 1.5)
        dd = np.clip(-band / (rho * 0.2), 0, 1)
        tone = 0.35 + 0.65 * (1 - k / 12)
        col = ramp(dd, [(0, "#f0546a"), (0.3, "#c81c34"), (1, "#7a0a18")]) * tone
        cv.img = cv.img * (1 - 0.5 * light.cast_shadow(m, 2, 5, 4))[..., None]
        cv.paint(m, col)
        th += 2.4
        rho *= 0.8


def draw_bloom(cv, seed, cx, cy, scale, r, squash=0.82):
    """Back petals first, then rings closing towards the heart."""
    rings = [(7, 330, 150, 0.15), (6, 275, 110, 0.05), (5, 210, 80, 0.0), (4, 160, 60, 0.05)]
    for j, (k, rout, rin, dark) in enumerate(rings):
        off = r.random() * 2 * np.pi
        order = sorted(range(k), key=lambda i: np.sin(off + i * 2 * np.pi / k))
        for i in order:
            a = off + i * 2 * np.pi / k + r.normal(0, 0.1)
            hw = np.pi / k * 1.25
            draw_petal(cv, seed + j * 10 + i, cx, cy, a, hw, rin * 0.3 * scale, rout * scale,
                       squash, dark + 0.1 * (np.sin(a) < 0) * (j == 0), r)
    draw_heart(cv, seed + 100, cx + 6 * scale, cy - 6 * scale, 120 * scale, squash, r)


def render(seed):
    r = np.random.default_rng(seed)
    cv = background(seed)
    X, Y = coords()
    # Stem and a bud at the upper right.
    c1 = shapes.bezier((560, 560), (600, 700), (520, 800), (560, 910), 40)
    c2 = shapes.bezier((1010, 250), (980, 420), (920, 600), (880, 910), 40)
    for c, wd in ((c2, 14), (c1, 22)):
        m = shapes.polyline_mask(c, wd)
        sh = ramp(noise.fbm(seed + 9, 20, 3), [(0, "#2a5a1e"), (1, "#4f8a30")])
        cv.img = cv.img * (1 - 0.3 * light.cast_shadow(m, 8, 6, 6))[..., None]
        cv.paint(m, sh)
        # Thorns pointing up the stem, on alternating sides.
        for j, i in enumerate((12, 19, 27, 33)):
            (x0, y0), (x1, y1) = c[i], c[i + 1]
            tx, ty = (x1 - x0), (y1 - y0)
            l = np.hypot(tx, ty)
            tx, ty = tx / l, ty / l
            side = 1 if j % 2 else -1
            nx, ny = -ty * side, tx * side
            bx, by = x0 + nx * wd * 0.4, y0 + ny * wd * 0.4
            tri = [(bx - tx * wd * 0.7, by - ty * wd * 0.7), (bx + tx * wd * 0.5, by + ty * wd * 0.5),
                   (bx + nx * wd * 1.1 - tx * wd * 1.0, by + ny * wd * 1.1 - ty * wd * 1.0)]
            cv.paint(shapes.polygon_mask(tri), rgb("#7a4a22"))
    draw_leaf(cv, seed + 20, 560, 700, np.radians(200), 300, 150, 0.05, -0.12)
    draw_leaf(cv, seed + 21, 556, 760, np.radians(-18), 330, 160, 0.1, 0.15)
    draw_leaf(cv, seed + 22, 540, 860, np.radians(150), 260, 130, -0.05, 0.2)
    draw_leaf(cv, seed + 23, 930, 560, np.radians(-30), 230, 115, 0.15, 0.1)
    draw_leaf(cv, seed + 24, 560, 880, np.radians(20), 250, 120, 0.0, -0.1)
    # The bud: a closed cone of petals with green sepals.
    bx, by = 1010, 215
    for i, (a, hw) in enumerate(((-1.9, 0.7), (-1.2, 0.7), (-1.55, 0.5))):
        draw_petal(cv, seed + 40 + i, bx, by + 60, a, hw, 15, 120, 0.9, 0.1 * i, r)
    for a in (-0.9, -2.2, 0.2, -2.9):
        pts = leaf_outline(bx, by + 65, a, 110, 36, serr=0.0)
        m = shapes.polygon_mask(pts)
        cv.paint(m, ramp(noise.fbm(seed + 44, 20, 3), [(0, "#2c5e22"), (1, "#5a9236")]))
    cx, cy, squash = 560, 370, 0.82
    draw_bloom(cv, seed + 100, cx, cy, 1.0, r)
    # Dew drops on the petals.
    keep = np.zeros((H, W), np.float32)
    for _ in range(14):
        a = r.random() * 2 * np.pi
        rad = 150 + r.random() * 150
        dx, dy = cx + np.cos(a) * rad, cy + np.sin(a) * rad * squash
        s = 4 + r.random() * 6
        d = shapes.circle(dx, dy, s)
        m = shapes.coverage(d)
        cv.img = cv.img * (1 - 0.4 * light.cast_shadow(m, 2, 3, 2))[..., None]
        cv.paint(m, cv.img * 1.25)
        hl = shapes.coverage(shapes.circle(dx - s * 0.35, dy - s * 0.35, s * 0.3))
        cv.paint(hl, rgb("#fff4f4"), 0.9)
        keep = np.maximum(keep, shapes.coverage(d - 3, 3))
    return painterly(cv.img, seed, keep=keep)

"""A shoal of fish in clear blue water, sun rays from above, sea grass below."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes, light, scenery

SEED = 1008


def fish(cv, seed, cx, cy, length, angle, colours, depth=0.0, deep=0.16, stripes=None,
         flip=False, fin="#f0c040", haze="#2a6aa0"):
    """One fish drawn into a window around (cx, cy). colours: (back, side,
    belly); stripes: None, "bars" or "line". depth fades it into the water.
    Returns the keep mask contribution of its eye (window-sized, placed)."""
    L = length
    half = int(L * 0.65) + 4
    x0, y0 = int(cx) - half, int(cy) - half
    x1, y1 = x0 + 2 * half, y0 + 2 * half
    cx0, cy0 = max(0, x0), max(0, y0)
    cx1, cy1 = min(W, x1), min(H, y1)
    if cx0 >= cx1 or cy0 >= cy1:
        return None
    bw, bh = cx1 - cx0, cy1 - cy0
    gx, gy = coords(bw, bh)
    gx = gx + cx0
    gy = gy + cy0
    ca, sa = np.cos(angle), np.sin(angle)
    sgn = -1 if flip else 1
    u = (gx - cx) * ca + (gy - cy) * sa
    v = (-(gx - cx) * sa + (gy - cy) * ca) * sgn

    def world(pu, pv):
        pv = pv * sgn
        return (cx + pu * ca - pv * sa - cx0, cy + pu * sa + pv * ca - cy0)

    sub = Canvas(cv.img[cy0:cy1, cx0:cx1])
    hz = rgb(haze)
    # Fins first: tail, dorsal, anal, then the body over them.
    tail = [world(-0.36 * L, 0), world(-0.55 * L, -deep * 1.2 * L), world(-0.5 * L, 0),
            world(-0.55 * L, deep * 1.2 * L)]
    dorsal = [world(-0.12 * L, -deep * 0.85 * L), world(0.0, -deep * 1.6 * L),
              world(0.1 * L, -deep * 0.9 * L)]
    anal = [world(-0.2 * L, deep * 0.8 * L), world(-0.12 * L, deep * 1.35 * L),
            world(-0.04 * L, deep * 0.85 * L)]
    finc = lerp(rgb(fin), hz, depth)
    for poly in (tail, dorsal, anal):
        pts = shapes.spline(poly, closed=True, n=6)
        m = shapes.polygon_mask(pts, bw, bh, ss=2)
        rays = 0.85 + 0.15 * np.sin(np.arctan2(v, u + 0.3 * L) * 40)
        sub.paint(m, finc * rays[..., None], 0.85)
    body = shapes.smin(shapes.ellipse(0.02 * L, 0, 0.36 * L, deep * L, 0, u, v),
                       shapes.capsule(-0.25 * L, 0, -0.4 * L, 0, deep * 0.45 * L, 0.03 * L, u, v),
                       0.05 * L)
    m = shapes.coverage(body, 1.0)
    t = np.clip(v / (deep * L) * 0.5 + 0.5, 0, 1)
    back, side, belly = (lerp(rgb(c), hz, depth) for c in colours)
    alb = ramp(t, [(0, back), (0.45, side), (0.75, belly), (1, belly)])
    sc1, sc2, _ = noise.worley(seed, max(2.5, L * 0.022), x=u, y=v)
    scales = np.clip((sc2 - sc1) / (L * 0.01 + 0.5), 0, 1)
    alb = alb * (0.86 + 0.14 * scales)[..., None]
    if stripes == "bars":
        bars = smoothstep(0.55, 0.7, np.sin(u / L * 28) * 0.5 + 0.5) * (u > -0.3 * L)
        alb = lerp(alb, lerp(rgb("#1a1a28"), hz, depth), bars * 0.8)
    elif stripes == "line":
        line = np.exp(-((v - 0.1 * deep * L) / (0.12 * deep * L)) ** 2)
        alb = lerp(alb, lerp(rgb(fin), hz, depth), line * 0.8)
    hgt = light.height_from_sdf(body, deep * L * 0.9)
    col = light.shade(alb, light.normals(hgt, 1.0), light=(0.0, -0.8, 0.6), ambient=0.5,
                      strength=0.7, shine=0.5 * (1 - depth), shininess=25, rim_light=0.1)
    sub.paint(m, col)
    # Gill cover and pectoral fin.
    gill = np.exp(-((shapes.ellipse(0.2 * L, 0, 0.13 * L, deep * 0.85 * L, 0, u, v)) / 1.2) ** 2) * (u < 0.2 * L)
    sub.paint(gill * m, back * 0.6, 0.6)
    pec = [world(0.14 * L, 0.2 * deep * L), world(0.02 * L, 0.55 * deep * L),
           world(0.05 * L, 0.15 * deep * L)]
    sub.paint(shapes.polygon_mask(pec, bw, bh, ss=2), finc, 0.7)
    # Eye.
    ex, ey = world(0.27 * L, -0.18 * deep * L)
    er = max(1.5, 0.035 * L)
    ed = shapes.circle(ex, ey, er, *coords(bw, bh))
    sub.paint(shapes.coverage(ed, 1), lerp(rgb("#f0e0b0"), hz, depth))
    sub.paint(shapes.coverage(ed + er * 0.4, 1), rgb("#080808"))
    sub.paint(shapes.coverage(shapes.circle(ex - er * 0.3, ey - er * 0.3, er * 0.25, *coords(bw, bh)), 0.7),
              rgb("#ffffff"), 0.9 * (1 - depth))
    cv.img[cy0:cy1, cx0:cx1] = sub.img
    keep = np.zeros((H, W), np.float32)
    keep[cy0:cy1, cx0:cx1] = shapes.coverage(ed - 2, 2) * (1 - depth)
    return keep


def water_background(seed, top="#5ab0d8", mid="#1e70a8", deep="#0a2e5a", rays=True):
    X, Y = coords()
    t = np.clip(Y / H, 0, 1)
    img = ramp(t + (noise.fbm(seed, 260, 4) - 0.5) * 0.35, [(0, top), (0.5, mid), (1, deep)])
    tint = noise.fbm(seed + 5, 300, 3)
    img = lerp(img, img * rgb("#7ad0b0") * 1.25, smoothstep(0.55, 0.9, tint) * 0.5)
    img = lerp(img, img * rgb("#6a70d0") * 1.2, smoothstep(0.55, 0.9, 1 - tint) * 0.4)
    # Rippling light at the surface and rays slanting down from it.
    if rays:
        ang = 0.18
        rx = X + Y * ang
        ray = noise.fbm(seed + 1, 40, 3, x=rx * 0.6, y=Y * 0.01)
        ray = smoothstep(0.45, 0.9, ray) * (1 - t) ** 1.1
        img = img + ray[..., None] * rgb("#a8e0f0") * 0.45
        c1, c2, _ = noise.worley(seed + 2, 40, *noise.warp_coords(seed + 3, 15, 80))
        surf = np.exp(-((c2 - c1) / 5) ** 2) * (1 - smoothstep(0, 160, Y))
        img = img + surf[..., None] * rgb("#d0f4ff") * 0.35
    # Motes drifting in the water.
    specks = noise.fbm(seed + 4, 6, 2)
    img = img * (0.96 + 0.08 * specks)[..., None]
    return img


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    cv = Canvas(water_background(seed))
    # Sandy bottom with sea grass swaying.
    floor = 760 + scenery.profile(seed + 5, 220, 4) * 70
    fm = scenery.below(floor, 3)
    sand = ramp(noise.fbm(seed + 6, 25, 5), [(0, "#6a7a70"), (0.5, "#8a9a84"), (1, "#b0b89a")])
    sand = lerp(sand, rgb("#1e5a80"), 0.35)
    c1, c2, _ = noise.worley(seed + 7, 50, *noise.warp_coords(seed + 8, 20, 90))
    sand = sand + np.exp(-((c2 - c1) / 5) ** 2)[..., None] * 0.12
    cv.paint(fm, sand)
    b = Batch()
    for _ in range(240):
        x = r.random() * W
        yb = scenery.at(floor, x) + 10 + r.random() * 120
        ln = 80 + r.random() * 220
        pts = [(x, yb)]
        a = -np.pi / 2
        px, py = x, yb
        sway = r.normal(0, 0.1)
        for k in range(8):
            a += sway + np.sin(k * 0.8 + x * 0.01) * 0.08
            px += np.cos(a) * ln / 8
            py += np.sin(a) * ln / 8
            pts.append((px, py))
        c = rgb(["#2e7a4a", "#3e8a3a", "#5a9a40", "#2a6a5a"][r.integers(4)]) * (0.7 + 0.5 * r.random())
        b.line(pts, 3 + r.random() * 5, c, 0.9)
    cv.apply(b)
    # Far fish, faded, then the shoal, then a few large ones close by.
    keep = np.zeros((H, W), np.float32)
    shoal = (("#1a3a68", "#8ab8d8", "#e8f0f0"), "#f0d040", "line")
    for i in range(80):
        x, y = r.random() * W, 60 + r.random() * 700
        fish(cv, seed + 100 + i, x, y, 30 + r.random() * 40, -0.15 + r.normal(0, 0.1),
             shoal[0], depth=0.45 + 0.3 * r.random(), fin=shoal[1], stripes=shoal[2])
    # A second shoal of small silver fish turning the other way.
    for i in range(45):
        t = i / 45
        x = 700 + t * 450 + r.normal(0, 40)
        y = 820 - t * 260 + r.normal(0, 40)
        fish(cv, seed + 400 + i, x, y, 50 + r.random() * 25, 0.35 + r.normal(0, 0.1),
             ("#4a5a6a", "#c8d0d8", "#f4f4f4"), depth=0.3 * r.random(), fin="#c0c8d0",
             flip=True, deep=0.13)
    for i in range(70):
        t = i / 70
        x = 80 + t * 1000 + r.normal(0, 70)
        y = 560 - t * 420 + np.sin(t * 6) * 60 + r.normal(0, 60)
        k = fish(cv, seed + 200 + i, x, y, 90 + r.random() * 50, -0.4 + r.normal(0, 0.08),
                 shoal[0], depth=0.15 * r.random(), fin=shoal[1], stripes=shoal[2])
        if k is not None:
            keep = np.maximum(keep, k)
    big = [(300, 620, 300, -0.2, ("#a8400a", "#f08020", "#f8d8a0"), "#f8a030", "bars", False),
           (880, 560, 260, 0.25, ("#1a4a2a", "#5aa060", "#e8f0c0"), "#d0e060", None, True),
           (620, 320, 200, -0.5, ("#3a2a6a", "#a080d0", "#f0e8f8"), "#f0a0c0", None, False)]
    for i, (x, y, L, a, cols, fin, st, fl) in enumerate(big):
        k = fish(cv, seed + 300 + i, x, y, L, a, cols, depth=0.0, deep=0.2, stripes=st, flip=fl,
                 fin=fin)
        if fl:
            pass
        keep = np.maximum(keep, k)
    # Bubbles rising.
    b = Batch()
    for _ in range(160):
        x = (950 if r.random() < 0.6 else 180) + r.normal(0, 60)
        y = r.random() * 800
        s = 2 + r.random() * 7
        b.ellipse(x, y, s, s, rgb("#d8f4ff"), 0.35)
        b.ellipse(x - s * 0.3, y - s * 0.3, s * 0.3, s * 0.3, rgb("#ffffff"), 0.8)
    cv.apply(b)
    return painterly(cv.img, seed, keep=keep, flow=noise.flow_angles(seed + 9, 300, -0.3, 0.5))

"""A white passenger ship: a liner seen from ahead on a blue sea, decks of
windows and balconies, orange lifeboats, a red funnel with a black top,
the bow wave foaming; gulls, a far coast and summer clouds."""
import numpy as np

from motifkit import W, Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly, sample
from motifkit import noise
from . import raum, welt, bau

SEED = 2012
SS = 2
SUN = (0.35, 0.6, 0.72)


def plan(x0, x1, half, bow, stern_round=0.7, n=5):
    """Convex deck outline (x, z): a pointed bow at x1, a rounded stern at x0."""
    pts = [(x1, 0.0)]
    for k in range(1, n + 1):
        t = k / n
        pts.append((x1 - bow * t, half * np.sin(t * np.pi / 2) ** 0.7))
    for k in range(n + 1):
        a = np.pi / 2 + k / n * np.pi / 2
        pts.append((x0 + half * stern_round * (1 + np.cos(a)), half * np.sin(a) ** 0.5 if k < n else 0.0))
    out = pts + [(px, -pz) for px, pz in pts[::-1] if pz > 0]
    return out


def scene():
    s = [raum.Ground(0.0, mat="water")]
    # The hull: a convex body from keel to main deck.
    top = [(x, 15.0, z) for x, z in plan(-82, 82, 12.5, 36)]
    wl = [(x - 2 if x > 60 else x, 0.0, z * 0.96) for x, z in plan(-80, 78, 12.0, 38)]
    keel = [(x, -8.0, z * 0.75) for x, z in plan(-74, 72, 11.0, 40)]
    s.append(raum.hull(top + wl + keel, mat="hull"))
    # Decks stepping back, each a little narrower.
    for k, (x0, x1, half, bow) in enumerate([(-74, 58, 12.0, 26), (-70, 50, 11.6, 22), (-66, 44, 11.2, 19),
                                             (-60, 36, 10.6, 15), (-50, 26, 9.6, 11)]):
        y0 = 15.0 + k * 3.1
        s.append(raum.prism(plan(x0, x1, half, bow), y0, y0 + 3.1, mat="deck", tag=k))
        s.append(raum.prism(plan(x0 - 0.4, x1 + 0.4, half + 0.35, bow + 0.3), y0 + 2.95, y0 + 3.15, mat="rim"))
    # The bridge with its wings, and the mast.
    s.append(raum.box((24, 32.3, 0), (6, 2.4, 27), mat="bridge"))
    s.append(raum.box((24, 33.7, 0), (6.6, 0.4, 27.6), mat="rim"))
    s.append(raum.cylinder((18, 34, 0), (0, 1, 0), 10, 0.35, mat="mast"))
    s.append(raum.box((18, 40.5, 0), (0.4, 0.3, 5), mat="mast"))
    s.append(raum.Ellipsoid((18, 44.6, 0), (1.0, 1.0, 1.0), mat="rim"))
    # The funnel, raked aft.
    f0 = [(-32 + 8 * np.cos(a), 30.4, 4.2 * np.sin(a)) for a in np.linspace(0, 2 * np.pi, 12, endpoint=False)]
    f1 = [(-37 + 7 * np.cos(a), 45.0, 3.6 * np.sin(a)) for a in np.linspace(0, 2 * np.pi, 12, endpoint=False)]
    s.append(raum.hull(f0 + f1, mat="funnel"))
    # Lifeboats along both sides, under davits.
    for xb in np.arange(-56, 30, 7.5):
        for sz in (-1, 1):
            s.append(raum.Ellipsoid((xb, 20.7, sz * 12.6), (3.3, 1.1, 1.4), mat="boat"))
            s.append(raum.box((xb, 21.9, sz * 12.6), (6.0, 0.4, 2.4), mat="boattop"))
    return s


def shade(g, seed):
    hh, ww = g.h, g.w
    alb = g.blank()
    px_, py_, pz_ = g.pos[..., 0], g.pos[..., 1], g.pos[..., 2]
    m = g.mask("hull")
    hullc = np.broadcast_to(rgb("#f2f2f0"), (hh, ww, 3)).copy()
    hullc = hullc * (0.94 + 0.06 * noise.fbm(seed + 1, 1.0, 3, x=px_ * 3, y=py_ * 3))[..., None]
    boot = py_ < 1.6
    hullc[boot] = rgb("#2a3a6a")
    band = (py_ > 1.6) & (py_ < 2.4)
    hullc[band] = rgb("#b8242a")
    # Rows of portholes and the line of the promenade deck.
    for row in (6.0, 9.0):
        ph = (np.abs(((px_ / 2.2) % 1.0) - 0.5) * 2.2 < 0.3) & (np.abs(py_ - row) < 0.32) & (px_ < 64)
        hullc[ph] = rgb("#1c2430")
    prom = (py_ > 11.6) & (py_ < 13.8) & (px_ < 60)
    pw = prom & (np.abs(((px_ / 1.6) % 1.0) - 0.5) * 1.6 < 0.62)
    hullc[prom] = rgb("#d8dcdc")
    hullc[pw] = rgb("#24303c")
    hullc[(np.abs(py_ - 14.6) < 0.25)] = rgb("#1e2a50")
    hullc[(np.abs(py_ - 10.5) < 0.12)] = rgb("#c8a040")
    # Faint seams of the hull plating.
    seam = ((((py_ - 2.4) / 2.1) % 1.0) < 0.03) | ((((px_ + pz_ * 0.3) / 6.5) % 1.0) < 0.01)
    hullc[seam & (py_ > 2.4) & (py_ < 14.3)] *= 0.9
    # Hawse pipe and anchor near the bow.
    for sz in (-1, 1):
        anc = (np.hypot(px_ - 66, py_ - 11.3) < 0.9) & (np.sign(pz_) == sz)
        hullc[anc] = rgb("#2a2a2e")
        shank = (np.abs(px_ - 66) < 0.18) & (py_ > 8.4) & (py_ < 11.2) & (np.sign(pz_) == sz)
        fluke = (np.abs(py_ - 8.6 - np.abs(px_ - 66) * 0.5) < 0.2) & (np.abs(px_ - 66) < 1.2) & (np.sign(pz_) == sz)
        hullc[shank | fluke] = rgb("#3a3a40")
    alb[m] = hullc[m]
    m = g.mask("deck")
    tag = g.tag()
    dk = np.broadcast_to(rgb("#f4f4f2"), (hh, ww, 3)).copy()
    y0 = 15.0 + tag * 3.1
    lv = py_ - y0
    side = np.abs(g.n[..., 1]) < 0.3
    glass = side & (lv > 0.7) & (lv < 2.45)
    mull = glass & (np.abs(((px_ / 1.8 + pz_ / 1.8) % 1.0) - 0.5) * 1.8 < 0.08)
    # Balconies: rails and dividers in front of the glass.
    rail = glass & (lv < 1.25) & (tag < 3) & ((np.abs(((px_ / 3.6) % 1.0) - 0.5) * 3.6) > 0.12)
    dk[glass] = rgb("#2a3848")
    dk[mull] = rgb("#e8e8e8")
    dk[rail] = lerp(rgb("#2a3848"), rgb("#c8d8e4"), 0.55)
    alb[m] = dk[m]
    m = g.mask("rim", "boattop", "mast")
    alb[m] = rgb("#f8f8f6")
    m = g.mask("bridge")
    br = np.broadcast_to(rgb("#f4f4f2"), (hh, ww, 3)).copy()
    bw = (np.abs(g.n[..., 1]) < 0.3) & (py_ > 31.6) & (py_ < 33.2)
    br[bw] = rgb("#1e2834")
    alb[m] = br[m]
    m = g.mask("funnel")
    fc = np.broadcast_to(rgb("#c8282a"), (hh, ww, 3)).copy()
    fc[py_ > 41.5] = rgb("#1a1a1a")
    fc[(py_ > 36.5) & (py_ < 37.7)] = rgb("#f4f4f0")
    alb[m] = fc[m]
    m = g.mask("boat")
    alb[m] = rgb("#f07a1a")

    col, lit = raum.sunlit(g, alb, SUN, (-90, -8, -20), (90, 50, 20), 3072, skip=("water",), ao=(6, 2.5),
                          sun_col=(1.05, 1.0, 0.92), sky_col=(0.42, 0.52, 0.7), ground_col=(0.25, 0.32, 0.38))
    hy = np.mgrid[0:hh, 0:ww][0].astype(np.float32)
    gm = g.mask("deck", "bridge", "hull") & (alb[..., 2] > alb[..., 0] + 0.05) & (alb.sum(-1) < 0.6)
    refl = bau.glass_reflection(seed + 2, np.mgrid[0:hh, 0:ww][1].astype(np.float32), hy, "#4a6a8a", "#b8d0e4")
    col[gm] = lerp(col[gm], refl[gm] * 0.7, 0.45)
    col = raum.air(g, col, 1500, "#b8cce0", 0.6)
    return col.astype(np.float32)


def sky(seed, hy):
    img = welt.day_sky(seed, stops=[(0, "#2860a8"), (0.5, "#5a92cc"), (1, "#c0d8ec")], horizon=hy + 40,
                       cover=0.5, scale=200, sun=(1.0, -0.5), cirrus=0.4)
    cv = Canvas(img)
    x, y = coords()
    # A far coast of hills on the left.
    xs = np.arange(W, dtype=np.float32)
    line = hy - 18 - 26 * smoothstep(600, 0, xs) + welt.line1d(seed + 3, 90, 5) * 26
    m = welt.under(line, 1.2) * smoothstep(760, 520, x)
    cv.paint(m, ramp(noise.fbm(seed + 4, 30, 4), [(0, "#6a8a9a"), (1, "#8aa4b0")]))
    return cv.img


def render(seed):
    cam = raum.Camera((90.0, 4.0, 58.0), (25.0, 4.0, 0.0), fov=64, level=True, shift=(0.0, 0.26))
    sol = scene()
    hy = raum.horizon_row(cam)
    sky_img = sky(seed, hy)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    refl = raum.mirror_image(sol, cam, SS, lambda gg: shade(gg, seed), sky_img)
    hh, ww = g.h, g.w
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    near = np.clip((py - hy * SS) / (hh - hy * SS), 0, 1)
    # Open sea: waves break the mirror up much more than on a canal.
    wav = noise.fbm(seed + 20, 26, 5, x=px * 0.5, y=py * 2.2 / (0.12 + near)) - 0.5
    wav2 = noise.fbm(seed + 21, 50, 4, x=px * 0.25, y=py * 1.2 / (0.12 + near)) - 0.5
    rr = sample(refl, px + wav2 * (10 + 50 * near), np.clip(py + wav * (6 + 90 * near), 0, hh - 1))
    sea = lerp(rr, rgb("#1e5a8a"), 0.45 + 0.2 * near)
    sea = sea * (1 + wav[..., None] * (0.35 + 0.6 * near[..., None]))
    crest = smoothstep(0.22, 0.4, wav) * (0.3 + near)
    sea = lerp(sea, rgb("#e8f2f8"), np.clip(crest * 0.4, 0, 0.6))
    col = np.where(g.mask("water")[..., None], sea, col)
    img = np.where(g.hit[..., None], col, raum.upsample(sky_img, SS))
    img = raum.reduce(img.astype(np.float32), SS)
    cv = Canvas(img)
    x, y = coords()
    # Foam: the bow wave and the churned water along the hull.
    r = np.random.default_rng(seed + 30)
    b = Batch()
    for i in range(2600):
        t = r.random()
        side = 1 if r.random() < 0.75 else -1
        xw = 78 - t * 150
        spread = r.random() ** 2 * (6 if t < 0.15 else 2.5)
        zw = side * (np.interp(xw, [-80, -60, 50, 70, 78], [6, 12, 12, 7, 0]) + 0.3 + spread)
        p = np.array([[xw, 0.2 + r.random() * (2.5 if t < 0.12 else 0.8), zw]])
        sx, sy, sz = cam.project(p)
        s = 260 / sz[0] * (0.5 + r.random())
        b.ellipse(sx[0], sy[0], s * 1.6, s * 0.5, rgb("#f4f8fa") * (0.85 + 0.15 * r.random()), 0.7)
    cv.apply(b)
    # Gulls.
    b = Batch()
    for i in range(9):
        gx, gy = r.uniform(80, 1100), r.uniform(60, 320)
        s = r.uniform(5, 11)
        b.line([(gx - s, gy - s * 0.3), (gx - s * 0.4, gy - s * 0.5), (gx, gy)], 1.8, rgb("#f8f8f8"), 1)
        b.line([(gx, gy), (gx + s * 0.4, gy - s * 0.5), (gx + s, gy - s * 0.3)], 1.8, rgb("#f8f8f8"), 1)
        b.line([(gx - s, gy - s * 0.3 + 1.5), (gx, gy + 1.5), (gx + s, gy - s * 0.3 + 1.5)], 1.0, rgb("#5a6470"), 0.8)
    cv.apply(b)
    return painterly(cv.img, seed)

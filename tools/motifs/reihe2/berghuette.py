"""A mountain hut below a peak: a stone and timber hut with a shingle
roof, a balcony, red shutters and geraniums, firewood stacked by the wall,
on a meadow below a rocky snow peak."""
import numpy as np

from motifkit import W, Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt
from .matterhorn import interp_line

SEED = 2004
SS = 2
SUN = (0.45, 0.62, 0.65)
GROUND_END = 70.0   # metres; beyond, the painted backdrop shows


def backdrop(seed):
    """Sky, the peak and the far slopes (2D)."""
    x, y = coords()
    img = welt.day_sky(seed, horizon=520, cover=0.52, where=lambda xx, yy: 0.55 + 0.45 * smoothstep(0, 250, yy))
    cv = Canvas(img)
    # The peak above the hut, seen a little to the left.
    top = interp_line([(0, 420), (120, 360), (260, 250), (360, 160), (430, 90), (470, 62), (500, 70),
                       (560, 118), (650, 170), (760, 232), (860, 250), (960, 300), (1080, 340), (1200, 360)],
                      seed + 10, 8, 50) + welt.line1d(seed + 11, 8, 3) * 3
    m = welt.under(top, 1.2)
    n, _ = welt.range_normals(seed + 12, [(470, 62, 0.12), (860, 250, -0.1)], x, y, spread=0.6)
    fall = np.where(n[..., 0] > 0, 1.0, 2.15)
    hgt = np.clip(1 - (y - 60) / 400, 0, 1)
    col, _, _ = welt.shade_rock(seed + 13, x, y, n, fall, 15,
                                [(0, "#6a6050"), (0.5, "#9a8c74"), (1, "#c8b89a")],
                                [(0, "#2a3242"), (0.5, "#3e4a60"), (1, "#56647e")],
                                0.05 + 0.3 * hgt, np.array([0.5, -0.45, 0.7]))
    col = lerp(col, rgb("#b0c4dc"), np.clip((y - 150) / 700, 0, 0.4))
    cv.paint(m, col)
    # Wooded and grassy slopes behind the hut's meadow.
    for k, (pts, c0, c1) in enumerate([
            ([(0, 470), (300, 440), (600, 480), (900, 450), (1200, 470)], "#3e5e3a", "#6a8a4a"),
            ([(0, 560), (260, 530), (520, 560), (800, 540), (1200, 520)], "#4a6e30", "#7c9c40")]):
        line = interp_line(pts, seed + 20 + k, 10, 70)
        mk = welt.under(line, 1.5)
        slope = ramp(noise.fbm(seed + 22 + k, 50, 4), [(0, c0), (1, c1)])
        cv.paint(mk, slope * (0.9 + 0.2 * noise.fbm(seed + 24, 8, 3))[..., None])
        cv.apply(welt.forest(seed + 30 + k, line, 40 + 40 * k, 4, 260 + 200 * k,
                             ["#1e3a26", "#2c4c30", "#3a5c36"], 16 + 14 * k, 8 + 5 * k,
                             light=(1, 0), x_range=(0, 520) if k else (0, W)))
    return cv.img


def slats(face, u, v, period=0.16, gap=0.5, v0=2.92, v1=3.62):
    """Holes between the boards of the balcony railing."""
    f = (u / period) % 1.0
    return (f > gap) & (v > v0) & (v < v1)


def side_slats(face, u, v):
    return slats(face, u, v)


def scene():
    s = []
    s.append(raum.Ground(0.0, mat="ground"))
    s.append(raum.box((0, 1.3, 0), (10, 2.6, 8), mat="stone"))
    s.append(raum.box((0, 3.9, 0), (10, 2.6, 8), mat="wood"))
    s.append(raum.hull([(-5, 5.2, -4), (5, 5.2, -4), (0, 7.9, -4), (-5, 5.2, 4), (5, 5.2, 4), (0, 7.9, 4)],
                       mat="wood"))
    for sgn in (-1, 1):
        top = [(sgn * 6.3, 4.7, -5.2), (sgn * 6.3, 4.7, 5.4), (0, 8.2, -5.2), (0, 8.2, 5.4)]
        bot = [(px, py - 0.35, pz) for px, py, pz in top]
        s.append(raum.hull(top + bot, mat="roof", tag=sgn))
    s.append(raum.box((2.4, 8.0, -1.0), (0.9, 2.6, 0.9), mat="chimney"))
    s.append(raum.box((2.4, 9.35, -1.0), (1.2, 0.15, 1.2), mat="chimney"))
    # Balcony under the gable.
    s.append(raum.box((0, 2.72, 4.65), (9.2, 0.2, 1.3), mat="plank"))
    s.append(raum.box((0, 3.3, 5.25), (9.2, 1.0, 0.08), mat="rail", cut=slats))
    for sx in (-4.6, 4.6):
        s.append(raum.box((sx, 3.3, 4.65), (0.08, 1.0, 1.3), mat="rail", cut=slats))
        s.append(raum.box((sx, 1.35, 5.25), (0.22, 2.7, 0.22), mat="post"))
    s.append(raum.box((0, 3.84, 5.25), (9.4, 0.1, 0.16), mat="post"))
    # Firewood stacked along the right wall, under the eaves.
    s.append(raum.box((5.45, 0.85, -0.5), (0.9, 1.7, 5.6), mat="logs"))
    # A bench by the door and a chopping block.
    s.append(raum.box((-2.6, 0.45, 4.45), (2.2, 0.08, 0.45), mat="plank"))
    s.append(raum.box((-2.6, 0.85, 4.15), (2.2, 0.5, 0.06), mat="plank"))
    for bx in (-3.5, -1.7):
        s.append(raum.box((bx, 0.22, 4.45), (0.1, 0.44, 0.4), mat="post"))
    s.append(raum.cylinder((7.0, 0, 3.2), (0, 1, 0), 0.55, 0.35, mat="block"))
    # A fence along the meadow.
    for i in range(9):
        fx, fz = -9 + i * 2.2, 9.5 + i * 0.7
        s.append(raum.cylinder((fx, 0, fz), (0, 1, 0), 1.2, 0.07, mat="post"))
    for hy in (0.55, 1.0):
        s.append(raum.box((-0.2, hy, 12.3), (18.6, 0.08, 0.06), yaw=-np.arctan2(0.7, 2.2), mat="post"))
    return s


def stones(u, v, size=0.34):
    f1, f2, cid = noise.worley(7, 100 * size, u * 100, v * 100 * 1.35)
    mortar = smoothstep(4.0, 1.5, f2 - f1)
    return f1, mortar, cid


def window(u, v, u0, v0, w, h):
    """Window with frame, panes and shutters: (glass mask, frame mask,
    shutter mask, shutter local u) in face coordinates."""
    inside = (u > u0) & (u < u0 + w) & (v > v0) & (v < v0 + h)
    fr = 0.07
    glass = inside & (u > u0 + fr) & (u < u0 + w - fr) & (v > v0 + fr) & (v < v0 + h - fr)
    # Cross bars.
    cu = np.abs(u - (u0 + w / 2)) < 0.03
    cv_ = np.abs(v - (v0 + h * 0.55)) < 0.03
    glass = glass & ~cu & ~cv_
    frame = inside & ~glass
    sh = ((u > u0 - w * 0.5) & (u < u0) | (u > u0 + w) & (u < u0 + w * 1.5)) & (v > v0) & (v < v0 + h)
    su = np.where(u < u0, (u - (u0 - w * 0.5)) / (w * 0.5), (u - (u0 + w)) / (w * 0.5))
    return glass, frame, sh, su


def shuttered(alb, sel, u, v, u0, v0, w, h, frame, glass):
    """Paint a window with red and white chevron shutters; returns its glass."""
    gl, fr, sh, su = window(u, v, u0, v0, w, h)
    alb[sel & fr] = rgb(frame)
    alb[sel & gl] = rgb(glass)
    chev = ((np.abs(su - 0.5) * 2 + v * 3) % 1.0) > 0.5
    shc = np.where(chev[..., None], rgb("#b42a1e"), rgb("#f0e8dc"))
    alb[sel & sh] = shc[sel & sh]
    return sel & gl


def shade(g, seed, sky_img):
    hh, ww = g.h, g.w
    u, v = g.u, g.v
    alb = g.blank()
    px, py = np.meshgrid(np.arange(ww, dtype=np.float32), np.arange(hh, dtype=np.float32))

    m = g.mask("ground")
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    meadow = ramp(noise.fbm(seed + 1, 9, 5, x=gx, y=gz), [(0, "#456a24"), (0.5, "#6e9234"), (1, "#9aae4a")])
    path = np.abs(gx - (-0.2 + (gz - 5) * 0.18 + (noise.fbm(seed + 2, 8, 3, x=gx, y=gz) - 0.5) * 1.4)) < 0.9
    path &= gz > 4
    meadow = np.where(path[..., None], ramp(noise.fbm(seed + 3, 2, 4, x=gx, y=gz), [(0, "#7a6a50"), (1, "#b0a080")]), meadow)
    alb[m] = meadow[m]

    m = g.mask("stone")
    f1, mortar, cid = stones(u, v)
    sc = ramp(((cid * 17.3) % 1.0), [(0, "#6a665e"), (0.4, "#8a8272"), (0.7, "#a49a88"), (1, "#7a7468")])
    sc = lerp(sc, rgb("#c8c0b0"), mortar)
    sc = sc * (0.85 + 0.3 * noise.fbm(seed + 4, 6, 3, x=u * 30, y=v * 30))[..., None]
    win = np.zeros(u.shape, bool)
    front = g.face == 5  # +z face of the box
    # Door in the middle of the front, two windows beside it.
    door = front & (np.abs(u) < 0.65) & (v < 2.1)
    alb[m] = sc[m]
    dcol = ramp(((u * 4) % 1.0), [(0, "#4a2a16"), (0.9, "#6a3e20"), (1, "#3a2010")])
    alb[m & door] = dcol[m & door]
    for (wu, wv, face_sel) in [(-3.6, 0.9, front), (2.4, 0.9, front), (-2.8, 0.9, g.face == 1),
                               (0.8, 0.9, g.face == 1)]:
        win |= shuttered(alb, m & face_sel, u, v, wu, wv, 1.0, 1.1, "#e8e4dc", "#203040")

    m = g.mask("wood")
    # Horizontal logs, each with a dark seam below and its own grain.
    lv = v / 0.24
    li = np.floor(lv)
    lf = lv - li
    grain = noise.fbm(seed + 5, 8, 4, x=u * 40, y=(v * 40 + li * 13) * 6)
    wc = ramp(grain * 0.7 + 0.3 * ((li * 0.37) % 1.0), [(0, "#3e2414"), (0.5, "#6a4022"), (1, "#8e5a30")])
    wc = wc * (0.55 + 0.45 * np.sin(np.pi * np.clip(lf, 0, 1)) ** 0.5)[..., None]
    alb[m] = wc[m]
    for (wu, wv, fid) in [(-3.4, 3.3, 5), (2.4, 3.3, 5), (-0.5, 2.85, 5), (-2.8, 3.3, 1), (0.8, 3.3, 1),
                          (-0.5, 5.6, 5)]:
        hgt = 1.9 if (wu, wv) == (-0.5, 2.85) else 1.0
        wid = 1.0
        sel = m & (g.face == fid)
        if (wu, wv) == (-0.5, 5.6):
            # The window in the gable triangle: its face towards +z.
            sel = m & (np.abs(g.n[..., 2] - 1) < 0.01) & (g.pos[..., 1] > 5.2)
        win |= shuttered(alb, sel, u, v, wu, wv, wid, hgt, "#ece6da", "#1c2a3a")

    m = g.mask("roof")
    # Wooden shingles in rows, silver with age, moss in places.
    rv = v / 0.22
    ri = np.floor(rv)
    rf = rv - ri
    su_ = u / 0.16 + ((ri * 0.5) % 1.0) + (noise.value(11, ri * 3.1, np.floor(u / 0.16)) - 0.5) * 0.4
    si = np.floor(su_)
    sf = su_ - si
    tone = noise.value(12, si * 1.7, ri * 2.3)
    rc = ramp(tone, [(0, "#4a4440"), (0.5, "#7a726a"), (1, "#9a9288")])
    rc = rc * (0.6 + 0.4 * rf)[..., None] * (1 - 0.35 * (sf < 0.08))[..., None]
    moss = smoothstep(0.6, 0.8, noise.fbm(seed + 6, 30, 4, x=u * 20, y=v * 20))
    rc = lerp(rc, rgb("#6a7a34"), moss * 0.6)
    # Under the eaves: boards and rafters.
    under = m & (g.n[..., 1] < -0.3)
    board = ramp(noise.fbm(seed + 13, 4, 3, x=u * 80, y=v * 4), [(0, "#4a2e18"), (1, "#7a5030")])
    raft = ((((u + 0.3) / 1.1) % 1.0) < 0.12)
    board = board * (1 - 0.4 * raft)[..., None] * (0.85 + 0.15 * (((v / 0.2) % 1.0) > 0.1))[..., None]
    rc = np.where(under[..., None], board, rc)
    alb[m] = rc[m]

    for mat, ramp_ in (("plank", [(0, "#5a3a20"), (1, "#8a5a32")]), ("rail", [(0, "#6a4426"), (1, "#9a6a3a")]),
                       ("post", [(0, "#4a3018"), (1, "#7a5030")]), ("block", [(0, "#6a4a2a"), (1, "#9a7a50")])):
        m = g.mask(mat)
        alb[m] = ramp(noise.fbm(seed + 7, 4, 3, x=u * 60, y=v * 6), ramp_)[m]

    m = g.mask("chimney")
    f1, mortar, cid = stones(u * 1.6, v * 1.6)
    cc = lerp(ramp(((cid * 9.1) % 1.0), [(0, "#6a6660"), (1, "#9a9488")]), rgb("#c0b8a8"), mortar)
    alb[m] = cc[m]

    m = g.mask("logs")
    # Log ends on the face towards the viewer, bark on the top.
    f1, f2, cid = noise.worley(21, 12, u * 100, v * 100)
    ring = ((f1 / 2.2) % 1.0)
    end = ramp(np.clip(f1 / 11, 0, 1), [(0, "#d8b880"), (0.7, "#b48a54"), (1, "#5a3a20")])
    end = end * (0.9 + 0.1 * ring)[..., None] * (0.8 + 0.4 * ((cid * 7) % 1.0))[..., None]
    end = np.where((f2 - f1 < 1.2)[..., None], rgb("#2a1a10"), end)
    alb[m] = end[m]

    col, lit = raum.sunlit(g, alb, SUN, (-12, 0, -8), (12, 10, 15), 2048, skip=("ground",), ao=(8, 3.0),
                           sun_col=(1.05, 0.98, 0.86), sky_col=(0.42, 0.5, 0.66), ground_col=(0.3, 0.32, 0.2))
    # Window panes mirror the sky.
    refl = lerp(rgb("#5a7a9a"), rgb("#b8d0e8"), smoothstep(0.2, 0.9, noise.fbm(seed + 8, 40, 3, x=px, y=py)))
    col[win] = lerp(col[win], refl[win] * 0.7, 0.5)
    return col


def render(seed):
    cam = raum.Camera((8.5, 1.7, 18.5), (0.5, 4.2, 0), fov=50, level=True, shift=(0.0, 0.32))
    sol = scene()
    g = raum.cast(sol, cam, SS)
    back = backdrop(seed)
    col = shade(g, seed, back)
    hit = g.hit & ~((g.prim == 0) & (g.t > GROUND_END))
    # The meadow fades into the painted slopes with distance.
    fade = np.where(g.prim == 0, smoothstep(GROUND_END * 0.55, GROUND_END, g.t), 0)
    hit_f = raum.reduce((hit * (1 - fade)).astype(np.float32), SS)
    img = raum.reduce(col.astype(np.float32), SS)
    hsum = np.maximum(raum.reduce(hit.astype(np.float32), SS), 1e-6)
    img = img / hsum[..., None]
    cv = Canvas(lerp(back, img, hit_f))
    # Geraniums in boxes below the windows and along the balcony.
    r = np.random.default_rng(seed)
    b = Batch()
    boxes = [((-3.1, 0.78, 4.12), 1.2), ((2.9, 0.78, 4.12), 1.2), ((-2.9, 3.9, 5.3), 3.0),
             ((2.9, 3.9, 5.3), 3.0)]
    for (cx, cy, cz), wdt in boxes:
        # The wooden box, then leaves spilling over it, then the blooms.
        corners = np.array([[cx - wdt / 2, cy - 0.05, cz + 0.15], [cx + wdt / 2, cy - 0.05, cz + 0.15],
                            [cx + wdt / 2, cy + 0.2, cz + 0.15], [cx - wdt / 2, cy + 0.2, cz + 0.15]])
        sx, sy, sz = cam.project(corners)
        b.polygon(list(zip(sx, sy)), rgb("#5a3a1e"), 1)
        for i in range(int(70 * wdt)):
            p = np.array([[cx + (r.random() - 0.5) * wdt * 1.05, cy + 0.1 + r.normal(0, 0.12), cz + 0.2]])
            sx, sy, sz = cam.project(p)
            s = 70 / sz[0] * (0.6 + 0.7 * r.random())
            b.ellipse(sx[0], sy[0], s * 1.3, s, rgb("#2e6a22") * (0.7 + 0.5 * r.random()), 1)
        for i in range(int(60 * wdt)):
            p = np.array([[cx + (r.random() - 0.5) * wdt, cy + 0.3 + r.random() * 0.28, cz + 0.2]])
            sx, sy, sz = cam.project(p)
            s = 55 / sz[0] * (0.6 + 0.6 * r.random())
            c = rgb(["#e02a2a", "#f04a3a", "#c81e3c", "#ff6a5a", "#e8386a"][r.integers(5)])
            b.ellipse(sx[0], sy[0], s, s * 0.9, c * (0.8 + 0.3 * r.random()), 1)
            b.ellipse(sx[0] - s * 0.3, sy[0] - s * 0.3, s * 0.4, s * 0.35, np.minimum(c * 1.4, 1), 0.8)
    cv.apply(b)
    # Smoke from the chimney.
    x, y = coords()
    cx_, cy_, _ = cam.project(np.array([[2.4, 9.6, -1.0]]))
    t = np.clip((cy_[0] - y) / 260, 0, 1)
    plume = np.exp(-((x - cx_[0] - t * 140 - (noise.fbm(seed + 9, 40, 3) - 0.5) * 50) / (10 + 60 * t)) ** 2)
    plume *= (y < cy_[0]) * (1 - t) * noise.fbm(seed + 10, 30, 4)
    cv.paint(plume, rgb("#e8ecf0"), 0.6)
    # Grass and flowers in the meadow near the viewer.
    gm = smoothstep(640, 720, y) * (1 - hit_f * (raum.reduce((g.prim > 0).astype(np.float32), SS) > 0.5))
    cv.apply(welt.grass_strokes(seed + 11, gm, 6000, 660, 900, ["#4a7228", "#78a038", "#a4bc50", "#3a5a20"],
                                len_far=6, len_near=30, w_far=1.2, w_near=3.0))
    cv.apply(welt.flowers(seed + 12, gm, 500, ["#ffffff", "#f0d040", "#d84a8a", "#7a5ad8"],
                          size=(1.4, 4.0), y_far=660, y_near=900))
    return painterly(cv.img, seed)

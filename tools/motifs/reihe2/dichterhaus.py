"""A small classical house in a park: a pale yellow two-storey house with a
hipped slate roof, a portico of four columns under a pediment, green
shutters; a gravel path across the lawn, flower beds and old trees."""
import numpy as np

from motifkit import Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt, bau

SEED = 2006
SS = 2
SUN = (-0.55, 0.62, 0.55)


def scene(rng):
    s = [raum.Ground(0.0, mat="ground")]
    s.append(raum.box((0, 0.3, 0), (14.2, 0.6, 10.2), mat="ashlar"))
    s.append(raum.box((0, 3.8, 0), (14, 6.4, 10), mat="wall"))
    s.append(raum.box((0, 7.12, 0), (14.6, 0.28, 10.6), mat="trim"))
    s.append(raum.box((0, 3.72, 0), (14.16, 0.18, 10.16), mat="trim"))
    for sx in (-6.85, 6.85):
        for sz in (-4.85, 4.85):
            s.append(raum.box((sx, 3.8, sz), (0.5, 6.4, 0.5), mat="trim"))
    s.append(raum.hull([(-7.3, 7.26, -5.3), (7.3, 7.26, -5.3), (-7.3, 7.26, 5.3), (7.3, 7.26, 5.3),
                        (-3.0, 10.2, 0), (3.0, 10.2, 0)], mat="roof"))
    for cx in (-3.4, 3.4):
        s.append(raum.box((cx, 10.0, -1.0), (0.8, 2.0, 0.8), mat="trim"))
    # The portico: platform, steps, columns, entablature and pediment.
    s.append(raum.box((0, 0.45, 6.3), (7.8, 0.9, 2.6), mat="ashlar"))
    s.append(raum.box((0, 0.3, 7.9), (5.0, 0.6, 0.6), mat="ashlar"))
    s.append(raum.box((0, 0.15, 8.4), (5.6, 0.3, 0.5), mat="ashlar"))
    for cx in (-3.0, -1.0, 1.0, 3.0):
        s.append(raum.box((cx, 1.0, 6.9), (0.85, 0.2, 0.85), mat="trim"))
        s.append(raum.Cone((cx, 1.1, 6.9), (0, 1, 0), 5.0, 0.33, 0.28, mat="column"))
        s.append(raum.box((cx, 6.2, 6.9), (0.85, 0.22, 0.85), mat="trim"))
    s.append(raum.box((0, 6.7, 6.2), (7.8, 0.8, 2.4), mat="trim"))
    s.append(raum.hull([(-3.9, 7.1, 5.0), (3.9, 7.1, 5.0), (0, 8.7, 5.0),
                        (-3.9, 7.1, 7.4), (3.9, 7.1, 7.4), (0, 8.7, 7.4)], mat="pediment"))
    for sg in (-1, 1):
        top = [(sg * 4.1, 7.05, 4.9), (sg * 4.1, 7.05, 7.6), (0, 8.85, 4.9), (0, 8.85, 7.6)]
        s.append(raum.hull(top + [(px, py - 0.15, pz) for px, py, pz in top], mat="roof"))
    # Old trees around the house, and more behind it.
    for (tx, tz, th, cr) in [(-17, 3, 17, 6.5), (15.5, -4, 15, 5.5), (19, 7, 12, 4.5), (-12, -14, 18, 6.5),
                             (-2, -20, 19, 7), (9, -17, 17, 6), (-24, -10, 15, 6), (26, -14, 16, 6.5)]:
        s += raum.tree(tx, tz, th, cr, rng, lumps=14, squash=0.75)
    # Clipped box hedges along the path.
    for hz in (11.0, 14.5):
        for sx in (-1, 1):
            s.append(raum.box((sx * 3.6, 0.4, hz), (1.2, 0.8, 2.6), mat="hedge"))
    # A stone urn on a pedestal.
    s.append(raum.box((-7.5, 0.6, 12.0), (0.7, 1.2, 0.7), mat="ashlar"))
    s.append(raum.Ellipsoid((-7.5, 1.55, 12.0), (0.45, 0.4, 0.45), mat="column"))
    return s


def sky(seed):
    return welt.day_sky(seed, horizon=520, cover=0.56, scale=170, sun=(-1.0, -0.5), cirrus=0.4)


def backdrop(seed):
    img = sky(seed)
    cv = Canvas(img)
    x, y = coords()
    # Far woodland behind the park.
    line = 560 + welt.line1d(seed + 3, 120, 5) * 60
    m = welt.under(line, 1.5)
    cv.paint(m, ramp(noise.fbm(seed + 4, 30, 5), [(0, "#3a5a3a"), (0.5, "#56764a"), (1, "#7a9660")]))
    cv.apply(welt.leaf_dabs(cv.img, seed + 5, m, 9000, size=(2, 5)))
    return cv.img


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    m = g.mask("ground")
    stripes = ((((gx * 0.8 + gz * 0.35) / 3.0) % 1.0) > 0.5)
    lawn = ramp(noise.fbm(seed + 1, 3, 5, x=gx, y=gz), [(0, "#4a7428"), (0.5, "#6a9434"), (1, "#8eac48")])
    lawn = lawn * (0.93 + 0.1 * stripes)[..., None]
    curve = 0.8 * np.sin((gz - 8) / 7.0)
    path = (np.abs(gx - curve * (gz > 8)) < 1.9) & (gz > 5)
    gravel = ramp(noise.fbm(seed + 2, 0.3, 3, x=gx, y=gz), [(0, "#9a8e76"), (0.5, "#c0b496"), (1, "#dcd2b4")])
    terr = (np.abs(gx) < 9) & (gz > 4) & (gz < 9.5)
    lawn = np.where((path | terr)[..., None], gravel, lawn)
    alb[m] = lawn[m]
    m = g.mask("ashlar")
    alb[m] = bau.ashlar(seed + 3, u, v, "#cfc6b0", course=0.3, block=0.7)[m]
    m = g.mask("wall")
    wall = bau.plaster(seed + 4, u, v, "#ecd9a0")
    win = bau.Windows(frame="#f6f2e8", glass="#22303e")
    front = m & (g.face == 5)
    side = m & (g.face == 1)
    for u0 in (-6.1, -4.6, 3.5, 5.0):
        win.paint(wall, front, u, v, u0, 1.4, 1.1, 1.9, 2, 3, shutters="#3c6a48")
        win.paint(wall, front, u, v, u0, 4.35, 1.1, 1.75, 2, 3, shutters="#3c6a48")
    for u0 in (-2.55, 1.45):
        win.paint(wall, front, u, v, u0, 1.4, 1.1, 1.9, 2, 3)
    for u0 in (-2.55, -0.55, 1.45):
        win.paint(wall, front, u, v, u0, 4.35, 1.1, 1.75, 2, 3)
    door = front & (np.abs(u) < 0.75) & (v > 0.9) & (v < 3.2)
    panel = (np.abs((((u + 0.75) / 0.75) % 1.0) - 0.5) < 0.36) & (np.abs((((v - 0.9) / 0.77) % 1.0) - 0.5) < 0.38)
    wall[door] = np.where(panel[door][:, None], rgb("#2e4a3a"), rgb("#243c30"))
    for u0 in (-3.8, -0.55, 2.7):
        win.paint(wall, side, u, v, u0, 1.4, 1.1, 1.9, 2, 3, shutters="#3c6a48")
        win.paint(wall, side, u, v, u0, 4.35, 1.1, 1.75, 2, 3, shutters="#3c6a48")
    alb[m] = wall[m]
    m = g.mask("trim", "pediment")
    trim = bau.plaster(seed + 5, u, v, "#f4efe2", var=0.08, stain=0.1)
    # A round window in the pediment.
    ped = g.mask("pediment") & (g.n[..., 2] > 0.9)
    ow = ped & (np.hypot(u, v - 7.75) < 0.42)
    trim[ow] = rgb("#22303e")
    trim[ped & (np.abs(np.hypot(u, v - 7.75) - 0.47) < 0.07)] = rgb("#d8d0c0")
    alb[m] = trim[m]
    m = g.mask("column")
    flute = 0.85 + 0.15 * np.abs(np.sin(u * 10))
    alb[m] = (bau.plaster(seed + 6, u, v, "#f6f2e6", var=0.06) * flute[..., None])[m]
    m = g.mask("roof")
    alb[m] = bau.slate(seed + 7, u, v, "#4e5660", row=0.22, w=0.32)[m]
    raum.foliage(g, alb, seed + 8, ("leaves",), 0.7, 1.0, [(0, "#1e4418"), (0.5, "#3e6a28"), (1, "#84a844")],
                 feature=0.8)
    m = g.mask("bark")
    alb[m] = ramp(noise.fbm(seed + 10, 0.3, 4, x=u * 3, y=v), [(0, "#3a3028"), (1, "#6a5a48")])[m]
    raum.foliage(g, alb, seed + 11, ("hedge",), 0.25, 0.4, [(0, "#1e4018"), (1, "#3e6a2a")], scale=4.0, feature=0.5)

    col, lit = raum.sunlit(g, alb, SUN, (-32, 0, -30), (32, 22, 18), 3072, skip=("ground",), ao=(8, 3.0),
                          sun_col=(1.08, 1.0, 0.88), sky_col=(0.42, 0.5, 0.64), ground_col=(0.3, 0.34, 0.22), wrap=0.0)
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    if win.glass_mask is not None:
        gm = win.glass_mask & g.mask("wall")
        col[gm] = lerp(col[gm], bau.glass_reflection(seed + 13, px, py)[gm] * 0.75, 0.45)
    col = raum.air(g, col, 300, "#b8c8d8", 0.6)
    return col.astype(np.float32)


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((-6.5, 4.2, 25.0), (0.3, 4.2, 3.0), fov=50, level=True, shift=(0.0, 0.1))
    sol = scene(rng)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    back = backdrop(seed)
    img = raum.finish(g, col, back, SS, far=80)
    cv = Canvas(img)
    leaves = raum.reduce(g.mask("leaves", "hedge").astype(np.float32), SS)
    cv.apply(welt.leaf_dabs(cv.img, seed + 20, leaves, 60000, size=(2.0, 4.5)))
    # Flower beds along the path and by the portico steps.
    x, y = coords()
    r = np.random.default_rng(seed + 21)
    b = Batch()
    for side in (-1, 1):
        for i in range(900):
            gz = 9.0 + r.random() * 14
            gx = side * (2.2 + r.random() * 0.9) + 0.8 * np.sin((gz - 8) / 7.0)
            sx, sy, sz = cam.project(np.array([[gx, 0.25 + r.random() * 0.3, gz]]))
            s = 40 / sz[0] * (0.6 + 0.7 * r.random())
            if r.random() < 0.45:
                c = rgb("#2e5a20") * (0.7 + 0.5 * r.random())
            else:
                c = rgb(["#e04a5a", "#f0c040", "#ffffff", "#c85ab8", "#f07a30"][r.integers(5)]) * (0.85 + 0.25 * r.random())
            b.ellipse(sx[0], sy[0], s, s * 0.8, c, 1)
    cv.apply(b)
    near = smoothstep(700, 900, y) * (1 - raum.reduce(((g.prim > 0) | ~g.mask("ground")).astype(np.float32), SS))
    cv.apply(welt.grass_strokes(seed + 22, near * (raum.reduce(g.mask("ground").astype(np.float32), SS) > 0.5), 3000,
                                700, 900, ["#4a7228", "#6e9634", "#8aac46"], len_far=5, len_near=18,
                                w_far=1.0, w_near=2.2))
    lawn = raum.reduce((g.mask("ground") & (np.abs(g.pos[..., 0] - 0.8 * np.sin((g.pos[..., 2] - 8) / 7.0)) > 2.2)
                        & (g.pos[..., 2] > 9.5)).astype(np.float32), SS)
    cv.apply(welt.flowers(seed + 23, (lawn > 0.9) * smoothstep(600, 900, y), 260, ["#ffffff", "#fff4c0", "#f0e040"],
                          size=(1.0, 3.2), y_far=600, y_near=900))
    return painterly(cv.img, seed)

"""A red steam locomotive: boiler, cab and tender in red with brass domes
and bands, a black smokebox and chimney, big red spoked driving wheels
with their rods, buffers at the front; steam and smoke trailing over a
country line on a summer day."""
import numpy as np

from motifkit import Canvas, coords, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt

SEED = 2014
SS = 2
SUN = (0.25, 0.65, 0.72)
BY = 2.45          # height of the boiler's axis
WHEELS = (-0.9, 0.95, 2.8)
WR = 0.82          # driving wheel radius
GAUGE = 0.72       # half the distance of the rails


def spokes(n, r_rim, r_hub, weight=None):
    def cut(face, u, v):
        r = np.hypot(u, v)
        ang = np.arctan2(v, u)
        between = np.abs(((ang / (2 * np.pi) * n) % 1.0) - 0.5) < 0.34
        hole = (face != 0) & (r > r_hub) & (r < r_rim) & between
        if weight is not None:
            # The counterweight: a solid crescent on one side of the hub.
            cw = (np.abs(((ang - weight + np.pi) % (2 * np.pi)) - np.pi) < 0.75) & (r > r_hub + 0.12)
            hole &= ~cw
        return hole
    return cut


def scene():
    s = [raum.Ground(0.0, mat="ballast")]
    # Track: rails on sleepers.
    for sz in (-1, 1):
        s.append(raum.box((0, 0.24, sz * GAUGE), (80, 0.16, 0.08), mat="rail"))
    for k in range(-60, 61):
        s.append(raum.box((k * 0.65, 0.08, 0), (0.26, 0.16, 2.6), mat="sleeper"))
    # Boiler, bands, smokebox and its door.
    s.append(raum.cylinder((-1.45, BY, 0), (1, 0, 0), 5.45, 0.86, mat="boiler"))
    for bx in (-0.9, 0.5, 1.9, 3.3):
        s.append(raum.cylinder((bx, BY, 0), (1, 0, 0), 0.07, 0.875, mat="brass"))
    s.append(raum.cylinder((4.0, BY, 0), (1, 0, 0), 1.25, 0.93, mat="smokebox"))
    s.append(raum.Ellipsoid((5.25, BY, 0), (0.12, 0.8, 0.8), mat="smokebox"))
    s.append(raum.cylinder((5.33, BY, 0), (1, 0, 0), 0.06, 0.12, mat="brass"))
    # Chimney, domes, whistle.
    s.append(raum.Cone((4.6, BY + 0.7, 0), (0, 1, 0), 1.2, 0.32, 0.28, mat="smokebox"))
    s.append(raum.cylinder((4.6, BY + 1.85, 0), (0, 1, 0), 0.14, 0.4, mat="smokebox"))
    s.append(raum.cylinder((2.2, BY + 0.6, 0), (0, 1, 0), 0.45, 0.42, mat="boiler"))
    s.append(raum.Ellipsoid((2.2, BY + 1.05, 0), (0.42, 0.32, 0.42), mat="brass"))
    s.append(raum.cylinder((0.6, BY + 0.6, 0), (0, 1, 0), 0.35, 0.34, mat="boiler"))
    s.append(raum.Ellipsoid((0.6, BY + 0.95, 0), (0.34, 0.24, 0.34), mat="boiler"))
    s.append(raum.Cone((-0.9, BY + 0.8, 0), (0, 1, 0), 0.55, 0.06, 0.04, mat="brass"))
    # Cab with windows, and its roof.
    def cab_windows(face, u, v):
        # Sides: u along the train, v up, from the cab's middle; front and
        # back: u up, v across.
        side = (face >= 4) & (u > -0.1) & (u < 0.6) & (v > 0.05) & (v < 0.85)
        front = (face <= 1) & (u > 0.25) & (u < 0.95) & (np.abs(np.abs(v) - 0.95) < 0.3)
        return side | front
    s.append(raum.box((-2.2, 2.8, 0), (1.6, 2.4, 2.8), mat="cab", cut=cab_windows, local_uv=True,
                      R=np.eye(3)))
    s.append(raum.hull([(-3.2, 4.0, -1.55), (-1.2, 4.0, -1.55), (-3.2, 4.0, 1.55), (-1.2, 4.0, 1.55),
                        (-3.2, 4.35, 0), (-1.2, 4.35, 0), (-3.2, 4.1, -1.55), (-1.2, 4.1, -1.55),
                        (-3.2, 4.1, 1.55), (-1.2, 4.1, 1.55)], mat="roof"))
    # Running boards, frames, buffer beam and buffers.
    for sz in (-1, 1):
        s.append(raum.box((1.4, 1.62, sz * 1.22), (7.6, 0.08, 0.5), mat="frame"))
        s.append(raum.box((1.4, 1.47, sz * 1.46), (7.6, 0.24, 0.04), mat="valance"))
    s.append(raum.box((1.6, 1.1, 0), (8.4, 0.9, 1.15), mat="frame"))
    s.append(raum.box((5.7, 1.2, 0), (0.25, 0.55, 2.9), mat="beam"))
    for sz in (-1, 1):
        s.append(raum.cylinder((5.82, 1.2, sz * 0.88), (1, 0, 0), 0.4, 0.1, mat="smokebox"))
        s.append(raum.cylinder((6.2, 1.2, sz * 0.88), (1, 0, 0), 0.05, 0.22, mat="steel"))
        s.append(raum.cylinder((5.7, 1.6, sz * 0.8), (0, 1, 0), 0.3, 0.12, mat="lamp"))
    # Cylinders, driving wheels and rods.
    for sz in (-1, 1):
        s.append(raum.cylinder((3.9, 1.05, sz * 1.05), (1, 0, 0), 1.3, 0.36, mat="cylinder"))
        for i, wx in enumerate(WHEELS):
            ang = 0.6 + i * 0.0
            s.append(raum.cylinder((wx, WR, sz * 0.65), (0, 0, sz), 0.14, WR, mat="wheel",
                                   cut=spokes(16, WR - 0.11, 0.2, weight=ang + np.pi)))
            s.append(raum.cylinder((wx, WR, sz * 0.79), (0, 0, sz), 0.1, 0.16, mat="steel"))
        for wx in (4.35, 5.15):
            s.append(raum.cylinder((wx, 0.47, sz * 0.65), (0, 0, sz), 0.12, 0.47, mat="wheel",
                                   cut=spokes(10, 0.38, 0.1)))
        # Crank pins on a circle of 0.35 m; coupling and connecting rods.
        cp = [(wx + 0.35 * np.cos(0.6), WR + 0.35 * np.sin(0.6)) for wx in WHEELS]
        zr = sz * 0.98
        s.append(raum.box(((cp[0][0] + cp[2][0]) / 2, cp[0][1], zr), (cp[2][0] - cp[0][0] + 0.3, 0.12, 0.06),
                          mat="steel"))
        a = np.array([3.6, 1.05, sz * 1.06])
        b = np.array([cp[1][0], cp[1][1], sz * 1.05])
        d = b - a
        s.append(raum.box(tuple((a + b) / 2), (np.linalg.norm(d), 0.13, 0.06),
                          R=raum.rot_z(np.arctan2(d[1], d[0])), mat="steel"))
        s.append(raum.box((3.7, 1.05, sz * 1.06), (1.4, 0.1, 0.08), mat="steel"))
    # The tender.
    s.append(raum.box((-5.3, 2.05, 0), (4.0, 2.1, 2.7), mat="tender"))
    s.append(raum.box((-5.3, 1.05, 0), (4.2, 0.3, 2.8), mat="frame"))
    s.append(raum.Ellipsoid((-5.2, 3.1, 0), (1.8, 0.45, 1.2), mat="coal"))
    for sz in (-1, 1):
        for wx in (-6.7, -5.3, -3.9):
            s.append(raum.cylinder((wx, 0.5, sz * 0.65), (0, 0, sz), 0.12, 0.5, mat="wheel",
                                   cut=spokes(10, 0.41, 0.1)))
    return s


def shade(g, seed):
    hh, ww = g.h, g.w
    alb = g.blank()
    shine = np.zeros((hh, ww), np.float32)
    px_, py_, pz_ = g.pos[..., 0], g.pos[..., 1], g.pos[..., 2]
    m = g.mask("ballast")
    f1, f2, cid = noise.worley(11, 5, px_ * 100, pz_ * 100)
    bal = ramp(cid, [(0, "#5a5650"), (0.5, "#8a847a"), (1, "#aca496")]) * (1 - 0.5 * (f2 - f1 < 1.2))[..., None]
    # Grass and flowers beyond the ballast.
    grass = ramp(noise.fbm(seed + 1, 0.6, 5, x=px_, y=pz_), [(0, "#4a7228"), (0.5, "#6e9434"), (1, "#9aae4a")])
    edge = np.abs(pz_) + (noise.fbm(seed + 2, 0.5, 3, x=px_, y=pz_) - 0.5) * 0.8
    ground = np.where((edge > 2.4)[..., None], grass, bal)
    alb[m] = ground[m]
    m = g.mask("rail")
    alb[m] = np.where((py_ > 0.31)[..., None], rgb("#c8c4c0"), rgb("#5a4030"))[m]
    shine[m] = 0.6
    m = g.mask("sleeper")
    alb[m] = ramp(noise.fbm(seed + 3, 0.1, 3, x=px_ * 20, y=pz_), [(0, "#3a2a1e"), (1, "#6a5240")])[m]
    red = rgb("#a81c1c")
    for mat in ("boiler", "cab", "tender", "wheel", "beam", "cylinder", "valance"):
        m = g.mask(mat)
        c = red * (0.95 + 0.1 * noise.fbm(seed + 4, 0.3, 3, x=px_ * 4, y=py_ * 4 + pz_))[..., None]
        alb[m] = c[m]
        shine[m] = 0.35
    # Gold lining on the cab and tender panels; rims and tyres of the wheels.
    for mat, xc, hw, yc, hh_ in (("cab", -2.2, 0.7, 2.8, 1.1), ("tender", -5.3, 1.9, 2.05, 0.95)):
        m = g.mask(mat) & (np.abs(g.n[..., 1]) < 0.3)
        line = m & (((np.abs(np.abs(px_ - xc) - (hw - 0.12)) < 0.025) & (np.abs(py_ - yc) < hh_ - 0.12)) |
                    ((np.abs(np.abs(py_ - yc) - (hh_ - 0.12)) < 0.025) & (np.abs(px_ - xc) < hw - 0.12)))
        line &= np.abs(g.n[..., 2]) > 0.5
        alb[line] = rgb("#e8c050")
    m = g.mask("wheel")
    lp = g.lp
    rr = np.hypot(lp[..., 0], lp[..., 2])
    tyre = m & ((g.face == 0) | (rr > WR - 0.1))
    alb[tyre] = rgb("#b8b4b0")
    alb[m & (np.abs(rr - (WR - 0.16)) < 0.02) & (g.face != 0)] = rgb("#e8c050")
    m = g.mask("smokebox", "frame", "roof", "coal")
    alb[m] = rgb("#18181a")
    shine[m] = 0.2
    m = g.mask("coal")
    f1, f2, cid = noise.worley(12, 6, px_ * 100, pz_ * 100)
    alb[m] = (rgb("#1a1a1c") * (0.6 + 0.8 * cid)[..., None])[m]
    m = g.mask("brass")
    alb[m] = rgb("#d8a838")
    shine[m] = 0.8
    m = g.mask("steel", "lining")
    alb[m] = rgb("#a8acb0")
    shine[m] = 0.7
    m = g.mask("lining")
    alb[m] = rgb("#e8c050")
    m = g.mask("valance")
    alb[m & (np.abs(py_ - 1.47) < 0.025)] = rgb("#e8c050")
    m = g.mask("lamp")
    alb[m] = rgb("#f0ece0")

    col, lit = raum.sunlit(g, alb, SUN, (-8, 0, -2), (7, 5, 2), 3072, skip=("ballast",), ao=(6, 2.5),
                          sun_col=(1.1, 1.0, 0.86), sky_col=(0.45, 0.52, 0.68), ground_col=(0.32, 0.3, 0.24))
    sr = raum.sun_glint(g, SUN, 1)
    col = col + (shine * (sr ** 40 * 0.9 + sr ** 6 * 0.12) * lit)[..., None] * rgb("#fff4e0")
    # A sheen of sky on the curved red paint.
    col = col + (shine * np.clip(raum.reflected(g)[..., 1], 0, 1) * 0.12)[..., None] * rgb("#a0b8d8")
    col = raum.air(g, col, 400, "#c0d0dc", 0.6)
    return col.astype(np.float32)


def backdrop(seed, hy):
    img = welt.day_sky(seed, horizon=hy + 30, cover=0.45, scale=190, sun=(1.0, -0.5), cirrus=0.4)
    cv = Canvas(img)
    welt.far_hills(cv, seed, [(hy - 70, 40, "#7a98a8", "#9ab0bc"), (hy - 30, 30, "#4e6e42", "#7a9658")], dabs=6000)
    return cv.img


def render(seed):
    cam = raum.Camera((9.8, 1.5, 7.8), (0.6, 1.5, 0.0), fov=50, level=True, shift=(0.0, 0.22))
    sol = scene()
    hy = raum.horizon_row(cam)
    back = backdrop(seed, hy)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    img = raum.finish(g, col, back, SS, far=120)
    cv = Canvas(img)
    x, y = coords()
    # Smoke from the chimney, blown back over the train, and a wisp of steam.
    cx, cy, _ = cam.project(np.array([[4.6, BY + 2.0, 0.0]]))
    cx, cy = cx[0], cy[0]

    def smoke(xx, yy):
        # A plume rising from the chimney and drifting back over the train.
        t = np.clip((cx - xx) / 800, 0, 1)
        mid = cy - 30 - t * 300 - 60 * np.sqrt(t) + (noise.fbm(seed + 30, 140, 3, x=xx, y=yy) - 0.5) * 80
        wdt = 18 + 150 * np.sqrt(t)
        d = np.exp(-((yy - mid) / wdt) ** 2) * smoothstep(cx + 20, cx - 10, xx) * smoothstep(cy + 10, cy - 20, yy)
        puff = noise.fbm(seed + 31, 45, 5, x=xx, y=yy)
        return np.clip(d * (0.7 + 1.3 * puff) * (1 - 0.4 * t), 0, 1)

    cv.img = welt.clouds(cv.img, seed, smoke, (0.8, -0.8), "#f6f4f0", "#7a7a82", steps=3, step=10, absorb=1.2)
    sx, sy, _ = cam.project(np.array([[3.9, 0.9, 1.1]]))
    steam = np.exp(-(((x - sx[0] - 40) / 60) ** 2 + ((y - sy[0] + 10) / 26) ** 2)) * noise.fbm(seed + 32, 14, 3)
    cv.paint(np.clip(steam * 1.6, 0, 1), rgb("#f4f4f4"), 0.7)
    # Grass and flowers along the line.
    grass = raum.reduce((g.mask("ballast") & (np.abs(g.pos[..., 2]) > 2.6)).astype(np.float32), SS)
    cv.apply(welt.grass_strokes(seed + 33, grass * smoothstep(hy, hy + 120, y), 6000, hy, 900,
                                ["#4a7228", "#6e9434", "#9aae4a"], len_far=5, len_near=30, w_far=1, w_near=3))
    cv.apply(welt.flowers(seed + 34, grass * smoothstep(hy + 60, 900, y), 400,
                          ["#f4e040", "#ffffff", "#e05050", "#8a6ad8"], size=(1.2, 4), y_far=hy, y_near=900))
    return painterly(cv.img, seed)

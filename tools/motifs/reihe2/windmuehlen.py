"""Windmills by the water: thatched smock mills with lattice sails stand
in a row along a canal under a big sky of clouds; the water mirrors them,
reeds on the near bank."""
import numpy as np

from motifkit import W, Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt

SEED = 2005
SS = 2
SUN = (-0.55, 0.5, 0.35)
HAZE = "#c4d2e0"


def octagon(y0, r0, y1, r1, cx, cz, turn=np.pi / 8):
    pts = []
    for k in range(8):
        a = turn + k * np.pi / 4
        pts.append((cx + np.cos(a) * r0, y0, cz + np.sin(a) * r0))
        pts.append((cx + np.cos(a) * r1, y1, cz + np.sin(a) * r1))
    return pts


def mill(bx, bz, yaw, s, sail_turn, tag):
    """Solids of one smock mill standing at (bx, 0, bz), its sails facing
    the direction yaw (radians about y), size factor s."""
    out = []
    a = np.array([np.sin(yaw), 0.0, np.cos(yaw)])
    side = np.array([np.cos(yaw), 0.0, -np.sin(yaw)])
    up = np.array([0.0, 1.0, 0.0])
    out.append(raum.hull(octagon(0, 4.7 * s, 3.2 * s, 4.4 * s, bx, bz), mat="brick", tag=tag))
    out.append(raum.hull(octagon(3.2 * s, 4.3 * s, 16.0 * s, 2.6 * s, bx, bz), mat="thatch", tag=tag))
    out.append(raum.hull(octagon(5.0 * s, 6.6 * s, 5.3 * s, 6.6 * s, bx, bz), mat="stage", tag=tag))

    def bars(face, u, v):
        # Railing round the stage: thin uprights and a top rail.
        f = (u * 2.4 / s) % 1.0
        return (face == 0) & (f > 0.18) & (v < 0.85 * s) & (v > 0.1 * s)

    out.append(raum.Cone((bx, 5.3 * s, bz), (0, 1, 0), 1.0 * s, 6.5 * s, mat="stage", tag=tag, cut=bars,
                         caps=False))
    for k in range(8):
        ang = np.pi / 8 + k * np.pi / 4
        p0 = np.array([bx + np.cos(ang) * 4.4 * s, 3.0 * s, bz + np.sin(ang) * 4.4 * s])
        p1 = np.array([bx + np.cos(ang) * 6.3 * s, 5.0 * s, bz + np.sin(ang) * 6.3 * s])
        out.append(raum.cylinder(p0, p1 - p0, np.linalg.norm(p1 - p0), 0.12 * s, mat="stage", tag=tag))
    c = np.array([bx, 16.0 * s, bz])
    cap = [tuple(p) for p in octagon(16.0 * s, 2.9 * s, 16.1 * s, 2.9 * s, bx, bz)]
    for sa in (-1, 1):
        cap.append(tuple(c + up * 3.0 * s + a * sa * 2.6 * s))
        for ss_ in (-1, 1):
            cap.append(tuple(c + up * 2.1 * s + a * sa * 2.9 * s + side * ss_ * 2.0 * s))
    out.append(raum.hull(cap, mat="cap", tag=tag))
    hub = c + up * 1.9 * s + a * 3.8 * s
    out.append(raum.cylinder(c + up * 1.9 * s + a * 2.0 * s, a, 2.0 * s, 0.5 * s, mat="stock", tag=tag))
    L, w = 11.5 * s, 2.3 * s
    for k in range(4):
        th = sail_turn + k * np.pi / 2
        d = np.cos(th) * up + np.sin(th) * side
        cc = np.cross(a, d)
        R = np.stack([cc, d, a], 1)

        def lattice(face, u, v, L=L, w=w, s=s):
            cell = 0.62 * s
            f = ((v + L / 2) / cell) % 1.0
            inner = (np.abs(u) < w / 2 - 0.13 * s) & (np.abs(u) > 0.07 * s)
            return (face >= 4) & inner & (f > 0.16) & (np.abs(v) < L / 2 - 0.1 * s)

        ctr = hub + d * (1.1 * s + L / 2) + cc * (w / 2 + 0.2 * s)
        out.append(raum.box(ctr, (w, L, 0.12 * s), R=R, mat="sail", tag=tag, cut=lattice, local_uv=True))
        out.append(raum.box(hub + d * (L / 2 + 0.8 * s), (0.36 * s, L + 1.6 * s, 0.36 * s), R=R,
                            mat="stock", tag=tag))
    return out


# (x, z, yaw of the sails, size, turn of the sails)
MILLS = [(-28.0, -35.0, 1.25, 1.0, 0.4), (-30.0, -80.0, 0.95, 1.0, 0.1),
         (-28.0, -148.0, 0.5, 0.95, 0.65), (22.0, -138.0, -0.35, 0.9, 0.25), (40.0, -262.0, -0.6, 0.9, 0.5)]


def scene():
    s = [raum.Ground(0.0, mat="water")]
    # The dikes: grassy banks left and right of the canal.
    s.append(raum.hull([(-400, -2, 20), (-5, -2, 20), (-400, -2, -900), (-5, -2, -900),
                        (-400, 0.7, 20), (-9.5, 0.7, 20), (-400, 0.7, -900), (-9.5, 0.7, -900)], mat="land"))
    s.append(raum.hull([(8, -2, 20), (400, -2, 20), (10, -2, -900), (400, -2, -900),
                        (12.5, 0.7, 20), (400, 0.7, 20), (14.5, 0.7, -900), (400, 0.7, -900)], mat="land"))
    for i, (bx, bz, yaw, sc, turn) in enumerate(MILLS):
        s += mill(bx, bz, yaw, sc, turn, i + 1)
    # A farmhouse by the second mill and a row of pollard willows.
    R = raum.rot_y(0.3)
    hc = np.array([-42.0, 0.0, -108.0])
    s.append(raum.box(tuple(hc + [0, 2.7, 0]), (9, 4.0, 7), yaw=0.3, mat="house"))
    roof = [tuple(hc + R @ np.array(p)) for p in ((-4.9, 4.7, -4), (4.9, 4.7, -4), (0, 9.5, -4),
                                                   (-4.9, 4.7, 4), (4.9, 4.7, 4), (0, 9.5, 4))]
    s.append(raum.hull(roof, mat="tiles"))
    return s


def sky(seed, hy):
    """The sky, with a hazy line of trees and farms along the horizon row hy."""
    x, y = coords()
    img = welt.day_sky(seed, stops=[(0, "#2a5494"), (0.5, "#6690c2"), (1, "#c8d8e8")], horizon=560,
                       cover=0.5, scale=200, sun=(-1.0, -0.5), cirrus=0.3,
                       where=lambda xx, yy: smoothstep(600, 380, yy) * 0.6 + 0.4)
    cv = Canvas(img)
    r = np.random.default_rng(seed + 40)
    b = Batch()
    for i in range(260):
        tx = r.random() * W
        hgt = 4 + r.random() ** 2 * 18
        c = lerp(rgb("#6a8070"), rgb(HAZE), 0.35 + 0.3 * r.random())
        b.ellipse(tx, hy - hgt * 0.6, 4 + r.random() * 9, hgt * 0.6, c, 1)
    for i in range(7):
        fx = r.random() * W
        b.polygon([(fx - 10, hy), (fx + 10, hy), (fx + 10, hy - 7), (fx, hy - 13), (fx - 10, hy - 7)],
                  lerp(rgb("#7a5a50"), rgb(HAZE), 0.5), 1)
    # A church spire far away.
    b.polygon([(930, hy), (938, hy), (938, hy - 22), (934, hy - 40), (930, hy - 22)],
              lerp(rgb("#5a6068"), rgb(HAZE), 0.45), 1)
    cv.apply(b)
    return cv.img


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    m = g.mask("land")
    grass = ramp(noise.fbm(seed + 1, 6, 5, x=gx, y=gz * 0.5), [(0, "#4a6e26"), (0.5, "#6e9032"), (1, "#96aa48")])
    # Mud and stones at the water's edge, the bank's slope darker.
    slope = (np.abs(g.n[..., 1]) < 0.9)
    grass = np.where(slope[..., None], ramp(noise.fbm(seed + 2, 2, 4, x=gx, y=gz), [(0, "#3e4a26"), (1, "#6a6a3a")]), grass)
    alb[m] = grass[m]
    m = g.mask("brick")
    bc = ramp(noise.fbm(seed + 3, 2, 4, x=u * 8, y=v * 8), [(0, "#6a2a1a"), (0.5, "#8e3e26"), (1, "#a65a3a")])
    rows = ((v / 0.09) % 1.0) < 0.18
    bc = bc * (1 - 0.25 * rows)[..., None]
    alb[m] = bc[m]
    m = g.mask("thatch")
    th = noise.fbm(seed + 4, 1.5, 4, x=u * 40, y=v * 3)
    tc = ramp(th, [(0, "#3a3028"), (0.5, "#5e5244"), (1, "#84786a")])
    tc = tc * (0.85 + 0.3 * noise.fbm(seed + 5, 3, 3, x=u * 4, y=v * 1.5))[..., None]
    alb[m] = tc[m]
    m = g.mask("cap")
    alb[m] = (ramp(noise.fbm(seed + 6, 1.5, 4, x=u * 30, y=v * 4), [(0, "#2e3a30"), (1, "#56665a")]))[m]
    m = g.mask("stage")
    alb[m] = ramp(noise.fbm(seed + 7, 1, 3, x=u * 30, y=v * 30), [(0, "#3a2a1e"), (1, "#5e4630")])[m]
    m = g.mask("sail")
    alb[m] = ramp(noise.fbm(seed + 8, 1, 3, x=u * 20, y=v * 20), [(0, "#6a3a26"), (1, "#8e5236")])[m]
    m = g.mask("stock")
    alb[m] = rgb("#d8d0c0")
    m = g.mask("house")
    hc = ramp(noise.fbm(seed + 9, 2, 4, x=u * 6, y=v * 6), [(0, "#7a3424"), (1, "#a04a30")])
    win = (((u / 2.0) % 1.0) > 0.55) & (((u / 2.0) % 1.0) < 0.85) & (v > 2.0) & (v < 3.6)
    pane = (((u / 2.0) % 1.0) > 0.6) & (((u / 2.0) % 1.0) < 0.8) & (v > 2.2) & (v < 3.4)
    hc = np.where(win[..., None], rgb("#f0ece0") * np.where(pane, 0.2, 1)[..., None], hc)
    alb[m] = hc[m]
    m = g.mask("tiles")
    alb[m] = ramp(noise.fbm(seed + 10, 1, 3, x=u * 10, y=v * 10), [(0, "#2a3a44"), (1, "#4a5a66")])[m]

    col, lit = raum.sunlit(g, alb, SUN, (-60, 0, -280), (60, 34, -20), 3072, skip=("water", "land"), ao=(6, 2.5),
                          sun_col=(1.1, 1.02, 0.9), sky_col=(0.48, 0.56, 0.7), ground_col=(0.3, 0.34, 0.24))
    # Distance haze over the flat land.
    col = raum.air(g, col, 420, HAZE, 0.8)
    return col.astype(np.float32)


def render(seed):
    cam = raum.Camera((0.0, 1.6, 0.0), (-0.32, 1.6, -1.0), fov=58, level=True, shift=(0.0, 0.38))
    sol = scene()
    sky_img = sky(seed, raum.horizon_row(cam))
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    refl = raum.mirror_image(sol, cam, SS, lambda gg: shade(gg, seed), sky_img)
    # Ripples: the mirror image is sampled a little off, more near the viewer.
    hh, ww = g.h, g.w
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    hy = raum.horizon_row(cam) * SS
    near = np.clip((py - hy) / (hh - hy), 0, 1)
    wav = noise.fbm(seed + 20, 40, 4, x=px * 0.25, y=py * 2.0 / (0.15 + near)) - 0.5
    wav2 = noise.fbm(seed + 21, 60, 3, x=px * 0.12, y=py * 1.0 / (0.15 + near)) - 0.5
    from motifkit import sample
    rr = sample(refl, px + wav2 * (6 + 40 * near), np.clip(py + wav * (2 + 26 * near), 0, hh - 1))
    water = lerp(rr * 0.9, rgb("#3a5a64"), 0.18 + 0.2 * near)
    water = water * (1 + wav[..., None] * (0.15 + 0.5 * near[..., None]))
    wm = g.mask("water")
    col = np.where(wm[..., None], water, col)
    sky_hi = raum.upsample(sky_img, SS)
    img = np.where(g.hit[..., None], col, sky_hi)
    img = raum.reduce(img.astype(np.float32), SS)
    cv = Canvas(img)
    # Reeds and rushes along the near banks.
    x, y = coords()
    reed = raum.reduce((g.mask("land") & (g.t < 40)).astype(np.float32), SS)
    bank = reed * smoothstep(560, 700, y)
    cv.apply(welt.grass_strokes(seed + 30, bank, 5000, 560, 900, ["#6a7a34", "#8a9440", "#a8a050", "#4a5a28"],
                                len_far=8, len_near=70, w_far=1.2, w_near=3.5, lean=-0.05))
    b = Batch()
    r = np.random.default_rng(seed)
    from motifkit.paint import scatter
    xs, ys = scatter(seed + 31, bank * smoothstep(660, 760, y), 40)
    for i in range(len(xs)):
        hgt = 30 + (ys[i] - 560) * 0.25
        b.line([(xs[i], ys[i] - hgt), (xs[i] + r.normal(0, 2), ys[i] - hgt - 22 * (hgt / 80))], 5 * hgt / 80 + 1,
               rgb("#5a3a20") * (0.8 + 0.3 * r.random()), 1)
    cv.apply(b)
    return painterly(cv.img, seed)

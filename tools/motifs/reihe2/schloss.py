"""A palace: a long yellow baroque front with a domed central pavilion,
corner pavilions, tall arched windows, a balustrade and a mansard roof with
dormers, seen across a formal garden with box parterres, clipped cones
and a fountain."""
import numpy as np

from motifkit import Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt, bau

SEED = 2007
SS = 2
SUN = (-0.5, 0.55, 0.62)
BAY = 3.4


def balusters(face, u, v):
    f = (u / 0.45) % 1.0
    return (f > 0.55) & (v > 0.18) & (v < 0.9)


def mansard(x0, x1, z0, z1, y0, out=0.5):
    """Lower steep and upper flat parts of a mansard roof as two hulls."""
    a = [(x0 - out, y0, z0 - out), (x1 + out, y0, z0 - out), (x0 - out, y0, z1 + out), (x1 + out, y0, z1 + out)]
    b = [(x0 + 1.3, y0 + 3.6, z0 + 1.3), (x1 - 1.3, y0 + 3.6, z0 + 1.3), (x0 + 1.3, y0 + 3.6, z1 - 1.3),
         (x1 - 1.3, y0 + 3.6, z1 - 1.3)]
    zc = (z0 + z1) / 2
    c = [(x0 + 3.5, y0 + 5.2, zc), (x1 - 3.5, y0 + 5.2, zc)]
    return [raum.hull(a + b, mat="roof"), raum.hull(b + c, mat="roof")]


def scene(rng):
    s = [raum.Ground(0.0, mat="ground")]
    # Main block, central pavilion and corner pavilions.
    s.append(raum.box((0, 7, 0), (80, 14, 16), mat="wall"))
    s.append(raum.box((0, 14.25, 0), (80.8, 0.5, 16.8), mat="trim"))
    s.append(raum.box((0, 4.35, 0), (80.3, 0.3, 16.3), mat="trim"))
    s += mansard(-40, 40, -8, 8, 14.5)
    s.append(raum.box((0, 8.5, 2), (21, 17, 20), mat="wall", tag=1))
    s.append(raum.box((0, 17.25, 2), (21.8, 0.5, 20.8), mat="trim"))
    s.append(raum.box((0, 4.35, 2), (21.3, 0.3, 20.3), mat="trim"))
    s.append(raum.box((0, 18.0, 11.6), (21.6, 1.0, 0.3), mat="rail", cut=balusters))
    for sx in (-1, 1):
        cx = sx * 37.5
        s.append(raum.box((cx, 7.5, 1.5), (10, 15, 19), mat="wall", tag=2))
        s.append(raum.box((cx, 15.25, 1.5), (10.8, 0.5, 19.8), mat="trim"))
        s.append(raum.box((cx, 4.35, 1.5), (10.3, 0.3, 19.3), mat="trim"))
        s += mansard(cx - 5, cx + 5, -8, 11, 15.5, 0.4)
    # Balustrade along the main cornice.
    for sx in (-1, 1):
        s.append(raum.box((sx * 21.3, 15.0, 8.15), (21.6, 1.0, 0.3), mat="rail", cut=balusters))
    # Dormers on the steep part of the roof.
    for k in range(-9, 10):
        xk = k * BAY
        if abs(xk) < 11.5 or abs(xk) > 32:
            continue
        s.append(raum.box((xk, 16.1, 8.0), (1.5, 2.0, 1.6), mat="dormer"))
        s.append(raum.hull([(xk - 0.95, 17.1, 7.1), (xk + 0.95, 17.1, 7.1), (xk, 17.9, 7.1),
                            (xk - 0.95, 17.1, 8.95), (xk + 0.95, 17.1, 8.95), (xk, 17.9, 8.95)], mat="trim"))
    # The dome over the centre: drum, dome, lantern.
    s.append(raum.cylinder((0, 17.5, 2), (0, 1, 0), 4.5, 6.2, mat="drum"))
    s.append(raum.box((0, 22.1, 2), (13.4, 0.4, 13.4), mat="trim"))
    s.append(raum.Ellipsoid((0, 22.2, 2), (6.3, 6.8, 6.3), mat="dome", clip_y=0.0))
    s.append(raum.cylinder((0, 28.6, 2), (0, 1, 0), 2.2, 1.2, mat="drum"))
    s.append(raum.Ellipsoid((0, 30.8, 2), (1.3, 1.4, 1.3), mat="dome", clip_y=0.0))
    s.append(raum.Cone((0, 32.1, 2), (0, 1, 0), 2.0, 0.12, 0.0, mat="gold"))
    # Steps before the central door.
    for k in range(4):
        s.append(raum.box((0, 0.15 + k * 0.3, 12.9 - k * 0.35), (12 - k * 1.2, 0.3, 1.8), mat="stone"))
    # The garden: clipped cones along the middle path, the fountain basin.
    for zc in (20, 27, 34, 48, 55, 62):
        for sx in (-1, 1):
            s.append(raum.box((sx * 5.5, 0.3, zc), (1.2, 0.6, 1.2), mat="stone"))
            s.append(raum.Cone((sx * 5.5, 0.6, zc), (0, 1, 0), 3.6, 1.0, 0.05, mat="topiary"))
    s.append(raum.cylinder((0, 0, 41), (0, 1, 0), 0.8, 6.5, mat="stone"))
    s.append(raum.cylinder((0, 0, 41), (0, 1, 0), 0.85, 6.0, mat="basin"))
    s.append(raum.cylinder((0, 0, 41), (0, 1, 0), 2.4, 0.7, mat="stone"))
    s.append(raum.cylinder((0, 2.4, 41), (0, 1, 0), 0.3, 2.0, mat="stone"))
    # Trees framing the garden.
    for (tx, tz, th, cr) in [(-52, 22, 20, 8), (-50, 42, 17, 7), (58, 18, 21, 8), (56, 40, 18, 7),
                             (-70, -10, 22, 9), (72, -8, 22, 9)]:
        s += raum.tree(tx, tz, th, cr, rng, lumps=14, squash=0.8)
    return s


def backdrop(seed):
    img = welt.day_sky(seed, horizon=500, cover=0.5, scale=200, sun=(-1.0, -0.45), cirrus=0.4)
    cv = Canvas(img)
    line = 520 + welt.line1d(seed + 3, 100, 5) * 50
    m = welt.under(line, 1.5)
    cv.paint(m, ramp(noise.fbm(seed + 4, 30, 5), [(0, "#3a5a3a"), (0.5, "#5a7a4c"), (1, "#7e9a64")]))
    cv.apply(welt.leaf_dabs(cv.img, seed + 5, m, 8000, size=(2, 5)))
    return cv.img


def facade(seed, g, alb, sel, u, v, win, centre, half, pavilion):
    """Bays of windows on one front: centre and half width in u."""
    wall = alb
    # Rusticated ground floor: grooves every half metre.
    groove = sel & (v < 4.2) & (((v / 0.55) % 1.0) < 0.08)
    wall[groove] = wall[groove] * 0.82
    n = int(half // BAY)
    for k in range(-n, n + 1):
        uc = centre + k * BAY
        if abs(uc - centre) > half - 1.6:
            continue
        if pavilion and k == 0:
            # The main door, large and arched.
            win.paint(wall, sel, u, v, uc - 1.2, 0.0, 2.4, 3.9, 2, 4, arch=True, frame="#e8e0cc", sill=False)
        else:
            win.paint(wall, sel, u, v, uc - 0.7, 1.1, 1.4, 2.5, 2, 3)
        win.paint(wall, sel, u, v, uc - 0.8, 5.4, 1.6, 3.6, 2, 4, arch=True)
        win.paint(wall, sel, u, v, uc - 0.6, 10.0, 1.2, 1.4, 2, 2)
        # Pilasters between the bays and a keystone over each arch.
        pil = sel & (np.abs(u - (uc + BAY / 2)) < 0.32) & (v > 4.5)
        wall[pil] = wall[pil] * 0.45 + rgb("#f4ecd8") * 0.55
        key = sel & (np.abs(u - uc) < 0.25) & (v > 9.0) & (v < 9.6)
        wall[key] = rgb("#f2ead8")
    return wall


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    m = g.mask("ground")
    gravel = ramp(noise.fbm(seed + 1, 0.4, 3, x=gx, y=gz), [(0, "#a89a7e"), (0.5, "#c8bc9c"), (1, "#e0d6b8")])
    # Parterres: lawn beds with scrolls of clipped box and red flowers.
    bed = (np.abs(gx) > 8) & (np.abs(gx) < 34) & (gz > 16) & (gz < 66) & (np.abs(gz - 41) > 3)
    lawn = ramp(noise.fbm(seed + 2, 2, 4, x=gx, y=gz), [(0, "#4e7a2a"), (1, "#78a040")])
    lx = (np.abs(gx) - 21) / 11.0
    lz = (gz - np.where(gz < 41, 28.5, 53.5)) / 10.5
    rr_ = np.hypot(lx, lz)
    th_ = np.arctan2(lz, lx)
    # Box embroidery: interlaced scrolls and a lattice of diagonal bands.
    scroll = (np.abs(np.sin(rr_ * 9.0 + th_ * 2)) < 0.2) & (rr_ > 0.3)
    scroll |= (np.abs(np.sin(rr_ * 9.0 - th_ * 2)) < 0.2) & (rr_ > 0.55)
    diag = (np.abs((((lx + lz) * 2.5) % 1.0) - 0.5) < 0.05) | (np.abs((((lx - lz) * 2.5) % 1.0) - 0.5) < 0.05)
    scroll |= diag & (rr_ > 0.85)
    edge = (np.abs(np.abs(gx) - 8.6) < 0.4) | (np.abs(np.abs(gx) - 33.4) < 0.4) | \
        (np.abs(gz - 16.6) < 0.4) | (np.abs(gz - 65.4) < 0.4) | (np.abs(np.abs(gz - 41) - 3.6) < 0.4)
    boxw = ramp(noise.fbm(seed + 3, 0.3, 3, x=gx, y=gz), [(0, "#1e4018"), (1, "#36602a")])
    border = (np.abs(np.abs(gx) - 9.6) < 0.6) | (np.abs(np.abs(gx) - 32.4) < 0.6) | \
        (np.abs(gz - 17.6) < 0.6) | (np.abs(gz - 64.4) < 0.6)
    flowers = (rr_ < 0.25) | border
    fl = ramp(noise.fbm(seed + 4, 0.2, 3, x=gx, y=gz), [(0, "#a01a22"), (0.4, "#e83a3a"), (0.6, "#f0a030"),
                                                          (0.8, "#f4e0e0"), (1, "#b04ab0")])
    park = np.where(flowers[..., None], fl, np.where((scroll | edge)[..., None], boxw, lawn))
    ground = np.where(bed[..., None], park, gravel)
    far_lawn = (np.abs(gx) > 44) | (gz > 70)
    ground = np.where(far_lawn[..., None], lawn, ground)
    alb[m] = ground[m]

    m = g.mask("wall")
    wall = bau.plaster(seed + 5, u, v, "#e6bd5c", var=0.1, stain=0.12)
    win = bau.Windows(frame="#f4eee0", glass="#24303c")
    f5 = m & (g.face == 5)
    tag = g.tag()
    wall = facade(seed, g, wall, f5 & (tag == 0), u, v, win, 0.0, 32.5, False)
    wall = facade(seed, g, wall, f5 & (tag == 1), u, v, win, 0.0, 10.5, True)
    for sx in (-1, 1):
        sel = f5 & (tag == 2) & (np.sign(g.pos[..., 0]) == sx)
        wall = facade(seed, g, wall, sel, u, v, win, sx * 37.5, 5.0, False)
    # Side fronts: u runs along z (+z on the -x face, -z on the +x face).
    for face, sg in ((0, 1), (1, -1)):
        sel = m & (g.face == face)
        wall = facade(seed, g, wall, sel & (tag == 2), u, v, win, sg * 1.5, 9.5, False)
        wall = facade(seed, g, wall, sel & (tag == 1), u, v, win, sg * 2.0, 10.0, False)
    alb[m] = wall[m]
    m = g.mask("trim", "rail", "stone")
    alb[m] = bau.plaster(seed + 6, u, v, "#f2ecdc", var=0.08, stain=0.1)[m]
    m = g.mask("drum")
    dr = bau.plaster(seed + 7, u, v, "#e6bd5c", var=0.08)
    ang = u  # angle around the drum
    slot = (np.abs(((ang / (2 * np.pi) * 16) % 1.0) - 0.5) < 0.16) & (v > 0.8) & (v < 3.6)
    dr[slot] = rgb("#24303c")
    colm = np.abs(((ang / (2 * np.pi) * 16 + 0.5) % 1.0) - 0.5) < 0.07
    dr[colm] = rgb("#f2ecdc")
    alb[m] = dr[m]
    m = g.mask("dome")
    rib = np.abs(((u / (2 * np.pi) * 16) % 1.0) - 0.5) > 0.46
    dm = ramp(noise.fbm(seed + 8, 0.5, 4, x=u * 10, y=v * 2), [(0, "#4a8a74"), (0.5, "#6aa88e"), (1, "#8cc0a6")])
    dm = np.where(rib[..., None], dm * 0.75, dm)
    alb[m] = dm[m]
    m = g.mask("gold")
    alb[m] = rgb("#d8a830")
    m = g.mask("roof")
    alb[m] = bau.slate(seed + 9, u, v, "#505860", row=0.3, w=0.4)[m]
    m = g.mask("dormer")
    dw = bau.plaster(seed + 10, u, v, "#f2ecdc")
    dsel = m & (g.face == 5)
    for k in range(-9, 10):
        win.paint(dw, dsel, u, v, k * BAY - 0.45, 15.5, 0.9, 1.2, 2, 2, sill=False)
    alb[m] = dw[m]
    raum.foliage(g, alb, seed + 11, ("topiary",), 0.3, 0.35, [(0, "#1e4418"), (1, "#3a6a28")], feature=0.4)
    m = g.mask("basin")
    alb[m] = rgb("#3a6a80")
    raum.foliage(g, alb, seed + 13, ("leaves",), 0.8, 0.8, [(0, "#2a5020"), (0.5, "#3e6a28"), (1, "#5e8a34")])
    m = g.mask("bark")
    alb[m] = rgb("#4a3c30")

    col, lit = raum.sunlit(g, alb, SUN, (-80, 0, -20), (80, 34, 70), 4096, skip=("ground",), ao=(6, 2.5),
                          sun_col=(1.08, 1.0, 0.86), sky_col=(0.42, 0.5, 0.64), ground_col=(0.34, 0.32, 0.24))
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    gm = win.glass_mask
    col[gm] = lerp(col[gm], bau.glass_reflection(seed + 15, px, py)[gm] * 0.7, 0.4)
    mb = g.mask("basin") & (g.n[..., 1] > 0.5)
    col[mb] = lerp(col[mb], bau.glass_reflection(seed + 16, px, py, "#6a90b0", "#d0e0ee")[mb], 0.6)
    col = raum.air(g, col, 500, "#c0ccd8", 0.5)
    return col.astype(np.float32)


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((-19.0, 9.5, 64.0), (-1.5, 9.5, 0.0), fov=56, level=True, shift=(0.0, 0.12))
    sol = scene(rng)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    back = backdrop(seed)
    img = raum.finish(g, col, back, SS, far=220)
    cv = Canvas(img)
    leaves = raum.reduce(g.mask("leaves", "topiary").astype(np.float32), SS)
    cv.apply(welt.leaf_dabs(cv.img, seed + 20, leaves, 40000, size=(1.8, 4.0)))
    # The fountain's jet and its spray.
    x, y = coords()
    fx, fy, fz = cam.project(np.array([[0, 2.7, 41]]))
    tx, ty, tz = cam.project(np.array([[0, 9.5, 41]]))
    t = np.clip((fy[0] - y) / max(fy[0] - ty[0], 1), 0, 1.3)
    jet = np.exp(-((x - fx[0]) / (4 + 30 * t ** 2)) ** 2) * (y < fy[0]) * smoothstep(1.3, 0.85, t)
    jet *= 0.6 + 0.4 * noise.fbm(seed + 21, 6, 3)
    cv.paint(np.clip(jet * 1.4, 0, 1), rgb("#f4f8fc"), 0.9)
    return painterly(cv.img, seed)

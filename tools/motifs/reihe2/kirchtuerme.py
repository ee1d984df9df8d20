"""Church towers over a town: the twin spired towers of a great church and
the onion dome of a second one rise above the steep red roofs, gables and
chimneys of an old town, seen from a hill in the afternoon sun."""
import numpy as np

from motifkit import Batch, Canvas, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt, bau

SEED = 2009
SS = 2
SUN = (-0.6, 0.55, 0.45)


def octa_spire(cx, cz, y0, half, height, mat):
    pts = [(cx + np.cos(np.pi / 8 + k * np.pi / 4) * half * 1.08, y0, cz + np.sin(np.pi / 8 + k * np.pi / 4) * half * 1.08)
           for k in range(8)]
    return raum.hull(pts + [(cx, y0 + height, cz)], mat=mat)


def house(s, rng, x0, z0, w, d, h, along_x, tag):
    """A town house: walls, gable walls and a steep tiled roof."""
    x1, z1 = x0 + w, z0 + d
    s.append(raum.box(((x0 + x1) / 2, h / 2, (z0 + z1) / 2), (w, h, d), mat="house", tag=tag))
    o = 0.45
    if along_x:
        rh = d * rng.uniform(0.55, 0.8)
        zc = (z0 + z1) / 2
        s.append(raum.hull([(x0, h, z0), (x1, h, z0), (x0, h, z1), (x1, h, z1), (x0, h + rh, zc),
                            (x1, h + rh, zc)], mat="house", tag=tag))
        pts = [(x0 - o, h - o * 0.8, z0 - o), (x1 + o, h - o * 0.8, z0 - o), (x0 - o, h - o * 0.8, z1 + o),
               (x1 + o, h - o * 0.8, z1 + o), (x0 - o, h + rh + 0.2, zc), (x1 + o, h + rh + 0.2, zc)]
    else:
        rh = w * rng.uniform(0.55, 0.8)
        xc = (x0 + x1) / 2
        s.append(raum.hull([(x0, h, z0), (x1, h, z0), (x0, h, z1), (x1, h, z1), (xc, h + rh, z0),
                            (xc, h + rh, z1)], mat="house", tag=tag))
        pts = [(x0 - o, h - o * 0.8, z0 - o), (x1 + o, h - o * 0.8, z0 - o), (x0 - o, h - o * 0.8, z1 + o),
               (x1 + o, h - o * 0.8, z1 + o), (xc, h + rh + 0.2, z0 - o), (xc, h + rh + 0.2, z1 + o)]
    # Two roof slabs (a hull of all six points would be one solid wedge,
    # which is what a roof looks like from outside anyway).
    s.append(raum.hull(pts, mat="roof", tag=tag))
    if rng.random() < 0.7:
        cx = rng.uniform(x0 + 1, x1 - 1)
        cz = rng.uniform(z0 + 1, z1 - 1)
        s.append(raum.box((cx, h + rh * 0.7, cz), (0.7, rh * 0.9, 0.7), mat="chimney"))


def scene(rng):
    s = [raum.Ground(0.0, mat="ground")]
    # The great church: nave, choir and the twin towers of its front.
    s.append(raum.box((0, 14, -85), (26, 28, 70), mat="church"))
    s.append(raum.hull([(-14, 27.5, -121), (14, 27.5, -121), (-14, 27.5, -50), (14, 27.5, -50),
                        (0, 47, -121), (0, 47, -50)], mat="churchroof"))
    for sx in (-1, 1):
        tx = sx * 9.0
        s.append(raum.box((tx, 31, -44), (12, 62, 12), mat="tower"))
        s.append(raum.box((tx, 62.6, -44), (13, 1.2, 13), mat="tower"))
        for cx in (-1, 1):
            for cz in (-1, 1):
                s.append(raum.Cone((tx + cx * 6.2, 63, -44 + cz * 6.2), (0, 1, 0), 7, 0.9, 0.0, mat="tower"))
        s.append(octa_spire(tx, -44, 63.2, 6.2, 36, "spire"))
        s.append(raum.Cone((tx, 99, -44), (0, 1, 0), 3.5, 0.12, 0.0, mat="gold"))
    s.append(raum.hull([(-3.5, 28, -38.2), (3.5, 28, -38.2), (0, 40, -38.2), (-3.5, 28, -37.2), (3.5, 28, -37.2),
                        (0, 40, -37.2)], mat="tower"))
    # A second church with an onion dome on the right, further off.
    ox, oz = 62.0, -150.0
    s.append(raum.box((ox, 12, oz - 20), (18, 24, 40), mat="church2"))
    s.append(raum.hull([(ox - 10, 23.5, oz - 40), (ox + 10, 23.5, oz - 40), (ox - 10, 23.5, oz),
                        (ox + 10, 23.5, oz), (ox, 36, oz - 40), (ox, 36, oz)], mat="churchroof"))
    s.append(raum.box((ox, 24, oz + 4), (10, 48, 10), mat="church2"))
    s.append(raum.cylinder((ox, 48, oz + 4), (0, 1, 0), 6, 4.2, mat="church2"))
    s.append(raum.Ellipsoid((ox, 57, oz + 4), (6.2, 6.5, 6.2), mat="onion"))
    s.append(raum.cylinder((ox, 62, oz + 4), (0, 1, 0), 3, 1.4, mat="onion"))
    s.append(raum.Ellipsoid((ox, 66, oz + 4), (2.4, 3.2, 2.4), mat="onion"))
    s.append(raum.Cone((ox, 68.5, oz + 4), (0, 1, 0), 7, 0.6, 0.0, mat="gold"))
    # The town: rows of houses along crooked lanes.
    tag = 0
    for row in range(12):
        zb = 40 - row * 15.0
        x = -130.0 + rng.uniform(0, 6)
        while x < 130:
            w = rng.uniform(7, 12)
            d = rng.uniform(9, 12)
            hgt = rng.uniform(8, 14)
            z0 = zb + rng.uniform(-1.5, 1.5)
            inside_church = (abs(x + w / 2) < 24) and (-125 < z0 < -30)
            in_square = (abs(x + w / 2) < 26) and (-38 < z0 < -14)
            if not inside_church and not in_square and not (abs(x + w / 2 - ox) < 26 and z0 < -120):
                house(s, rng, x, z0, w, d, hgt, rng.random() < 0.45, tag)
                tag += 1
            x += w + (rng.uniform(4, 7) if rng.random() < 0.25 else rng.uniform(0, 0.4))
    return s, tag


def shade(g, seed, ntags):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    tag = g.tag()
    m = g.mask("ground")
    cob = bau.cobbles(5, gx, gz, 30, [(0, "#6a6258"), (1, "#9a8e7c")], joint=4, dark=0.4)
    # Fields and orchards beyond the town.
    fld = noise.worley(6, 60, gx * 1.0, gz * 1.6)[2]
    fields = ramp(fld, [(0, "#5a7a30"), (0.4, "#7a9a3a"), (0.7, "#b4a850"), (1, "#6a8a40")])
    fields = fields * (0.85 + 0.3 * noise.fbm(seed + 12, 2, 3, x=gx, y=gz))[..., None]
    out = (np.abs(gx) > 132) | (gz < -175)
    cob = np.where(out[..., None], fields, cob)
    alb[m] = cob[m]
    m = g.mask("house")
    pal = np.stack([rgb(c) for c in ["#e8d8b0", "#f0e4cc", "#d8b890", "#e8c8a8", "#c8d0c0", "#f0d8c0",
                                     "#e0c090", "#d8c8b8", "#f2eee0", "#c8b4a0"]])
    base = pal[tag % len(pal)]
    wall = base * (0.88 + 0.24 * noise.fbm(seed + 1, 1.5, 4, x=u * 10, y=v * 10))[..., None]
    timbered = m & (noise.value(seed + 2, tag * 1.3 + 0.5, 0.5) < 0.3) & (v > 3.0)
    tb = bau.timber(u, v, 1.3, 2.8, 0.2)
    wall[timbered & tb] = rgb("#4a3020")
    vert = m & (np.abs(g.n[..., 1]) < 0.3)
    gl = bau.window_grid(wall, vert, u, v, 2.3, 2.8, 0.4, 0.9, 1.3, u_off=0.3 * tag)
    alb[m] = wall[m]
    m = g.mask("roof")
    rc = np.stack([rgb(c) for c in ["#a8482a", "#b85a34", "#8e3a24", "#c06a44", "#9a4a30", "#7a3a2a"]])
    rb = rc[tag % len(rc)]
    tiles = bau.pantiles(seed + 3, u, v, "#ffffff", row=0.32, w=0.26) * rb
    moss = smoothstep(0.6, 0.85, noise.fbm(seed + 4, 2, 4, x=u * 10 + tag * 30, y=v * 10))
    tiles = lerp(tiles, rgb("#6a6a40"), moss * 0.35)
    # Dormers and skylights as dark spots on some roofs.
    dorm = ((u / 3.1 + tag * 0.37) % 1.0 < 0.2) & ((v / 3.5) % 1.0 < 0.25) & (noise.value(seed + 5, tag + 0.5, 0.5) < 0.4)
    tiles[dorm] = rgb("#2a2420")
    alb[m] = tiles[m]
    m = g.mask("chimney")
    alb[m] = bau.bricks(seed + 6, u, v, "#8a4a34")[m]
    m = g.mask("church", "tower")
    stone = bau.ashlar(seed + 7, u, v, "#b8a890", course=0.6, block=1.3)
    # Belfry openings, tall church windows, the rose window and the clocks.
    fr = m & (np.abs(g.n[..., 1]) < 0.3)
    win = bau.Windows(frame="#8a7a64", glass="#1a1a22")
    for sx in (-1, 1):
        tx = sx * 9.0
        sel = fr & g.mask("tower") & (np.abs(g.pos[..., 0] - tx) < 7) & (gz > -51) & (gz < -37)
        # u on each face measured from the face's middle.
        um = np.where(np.abs(g.n[..., 0]) > 0.5, gz + 44, gx - tx) * np.sign(g.n[..., 0] + g.n[..., 2] + 1e-3)
        for u0 in (-3.4, 0.6):
            win.paint(stone, sel, um, v, u0, 50.0, 2.6, 8.0, 1, 6, arch=True, sill=False)
        win.paint(stone, sel, um, v, -1.2, 22.0, 2.4, 7.0, 1, 4, arch=True)
        clock = sel & (np.hypot(um, v - 40.5) < 2.6)
        stone[clock] = rgb("#f0ead8")
        ring = sel & (np.abs(np.hypot(um, v - 40.5) - 2.6) < 0.25)
        stone[ring] = rgb("#c8a040")
        ang = np.arctan2(v - 40.5, um)
        hands = sel & (np.hypot(um, v - 40.5) < 2.0) & ((np.abs(ang - 1.2) < 0.08) | (np.abs(ang + 0.4) < 0.06))
        stone[hands] = rgb("#1a1a1a")
    nave = fr & g.mask("church")
    for k in range(-8, 8):
        along = np.where(np.abs(g.n[..., 0]) > 0.5, gz, gx)
        win.paint(stone, nave, along, v, k * 7.0 - 1.4, 6.0, 2.8, 16.0, 2, 6, arch=True)
    rose = fr & g.mask("tower") & (np.abs(gx) < 4) & (np.abs(np.hypot(gx, v - 18)) < 3.0) & (g.n[..., 2] > 0.5)
    stone[rose] = rgb("#2a2030")
    alb[m] = stone[m]
    m = g.mask("church2")
    c2 = bau.plaster(seed + 8, u, v, "#f0e2c0", var=0.08)
    fr2 = m & (np.abs(g.n[..., 1]) < 0.3)
    bau.window_grid(c2, fr2, u, v, 5.0, 12.0, 5.0, 1.6, 5.0, frame="#f8f4ea", glass="#2a2a34")
    alb[m] = c2[m]
    m = g.mask("spire", "churchroof")
    alb[m] = bau.slate(seed + 9, u, v, "#3e4650", row=0.35, w=0.5)[m]
    m = g.mask("onion")
    alb[m] = ramp(noise.fbm(seed + 10, 0.5, 4, x=u * 8, y=v), [(0, "#3a6a5a"), (1, "#5a9078")])[m]
    m = g.mask("gold")
    alb[m] = rgb("#e0b040")

    col, lit = raum.sunlit(g, alb, SUN, (-140, 0, -200), (140, 100, 60), 4096, skip=("ground",), ao=(6, 2.5),
                          sun_col=(1.12, 1.0, 0.82), sky_col=(0.42, 0.48, 0.62), ground_col=(0.32, 0.28, 0.22))
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    gm = (gl | (win.glass_mask if win.glass_mask is not None else False))
    col[gm] = lerp(col[gm], bau.glass_reflection(seed + 11, px, py)[gm] * 0.6, 0.3)
    col = raum.air(g, col, 700, "#c8d0d8", 0.6)
    return col.astype(np.float32)


def backdrop(seed):
    img = welt.day_sky(seed, horizon=520, cover=0.5, scale=180, sun=(-1.0, -0.45), cirrus=0.4)
    cv = Canvas(img)
    # Wooded hills beyond the town.
    welt.far_hills(cv, seed, [(430, 50, "#7a90a0", "#9aacb8"), (470, 40, "#5a7a5a", "#7a9470")], scale=160)
    return cv.img


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((-8.0, 34.0, 95.0), (0.0, 34.0, -40.0), fov=54, level=True, shift=(0.0, 0.05))
    sol, ntags = scene(rng)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed, ntags)
    back = backdrop(seed)
    img = raum.finish(g, col, back, SS, far=600)
    cv = Canvas(img)
    # Doves circling the towers.
    r = np.random.default_rng(seed + 30)
    b = Batch()
    for i in range(14):
        bx, by = 420 + r.normal(0, 120), 160 + r.normal(0, 60)
        s = 4 + r.random() * 3
        b.line([(bx - s, by - s * 0.4), (bx, by), (bx + s, by - s * 0.5)], 1.6, rgb("#3a3a40"), 0.9)
    cv.apply(b)
    return painterly(cv.img, seed)

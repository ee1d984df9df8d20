"""A black classic car: a rounded saloon of the sixties with a humped
cabin, swelling front wings, small rear fins, chrome bumpers, round lamps
and whitewall tyres, parked on a cobbled street before old houses."""
import numpy as np

from motifkit import lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt, bau
from .raum import sd_round_box, sd_capsule, sd_cyl_z, sd_planes, sd_ellipsoid, smin_, smax_

SEED = 2013
SS = 2
SUN = (-0.35, 0.75, 0.55)
WHEEL_X = 1.3
WHEEL_R = 0.34


def body_parts(p):
    """(body without cabin, cabin) distances."""
    x, y, z = p[:, 0], p[:, 1], p[:, 2]
    az = np.abs(z)
    q = np.stack([x, y, az], -1)
    tub = sd_round_box(q, (0.0, 0.6, 0.0), (2.2, 0.29, 0.8), 0.16)
    # The hood and boot lids slope down towards the ends.
    lid = y - (0.88 - 0.05 * np.maximum(x - 0.6, 0) - 0.03 * np.maximum(-x - 1.2, 0))
    tub = smax_(tub, lid, 0.1)
    # Front wings, swelling above the hood, and the rear wings with fins.
    fw = sd_capsule(q, (0.3, 0.69, 0.6), (2.0, 0.7, 0.6), 0.2)
    rw = sd_capsule(q, (-0.6, 0.72, 0.62), (-2.12, 0.8, 0.64), 0.185)
    body = smin_(tub, fw, 0.28)
    body = smin_(body, rw, 0.14)
    # Wheel arches.
    for wx in (WHEEL_X, -WHEEL_X):
        arch = sd_cyl_z(q, wx, 0.36, 0.43, 2.0)
        body = smax_(body, -arch, 0.04)
    # The cabin: windscreen, rear window and sides leaning in.
    cab = sd_planes(q, [((0, -1, 0), -0.8), ((0, 1, 0), 1.42), ((0.7, 0.72, 0), 0.7 * 0.58 + 0.72 * 0.93),
                        ((-0.62, 0.78, 0), 0.62 * 1.28 + 0.78 * 0.93), ((0, 0.3, 1), (0.3 * 0.93 + 0.76) / 1.0)], 0.12)
    # A domed roof.
    cab = smax_(cab, sd_ellipsoid(q, (-0.34, 0.2, 0.0), (2.2, 1.25, 1.3)), 0.06)
    for wx in (WHEEL_X, -WHEEL_X):
        cab = smax_(cab, -sd_cyl_z(q, wx, 0.36, 0.43, 2.0), 0.04)
    return body, cab


def car_sdf(p):
    b, c = body_parts(p)
    return smin_(b, c, 0.05)


def car_parts(p):
    """0 paint, 1 glass, 2 chrome, 3 grille, 4 tail lamp."""
    b, c = body_parts(p)
    x, y, z = p[:, 0], p[:, 1], np.abs(p[:, 2])
    lab = np.zeros(len(p), np.float32)
    on_cab = (c < b + 0.004) & (y > 0.99) & (y < 1.31)
    # Glass inside the frames: not on the roof, not on the pillars.
    a_pillar = np.abs((0.7 * x + 0.72 * y - 1.076) - (0.3 * y + z - 1.039)) < 0.045
    c_pillar = np.abs((-0.62 * x + 0.78 * y - 1.519) - (0.3 * y + z - 1.039)) < 0.07
    b_pillar = (x > -0.36) & (x < -0.25) & (z > 0.5)
    glass = on_cab & ~a_pillar & ~c_pillar & ~b_pillar
    lab[glass] = 1
    # Chrome strip along the flank and round the windows.
    strip = (np.abs(y - 0.8) < 0.012) & (z > 0.7) & (x > -2.0) & (x < 1.95)
    lab[strip] = 2
    frame = on_cab & ~glass & (y < 1.03)
    lab[frame] = 2
    # Grille between the front wings.
    grille = (x > 2.12) & (z < 0.42) & (y > 0.46) & (y < 0.7)
    lab[grille] = 3
    tail = (x < -2.14) & (y > 0.68) & (y < 0.9) & (z > 0.52)
    lab[tail] = 4
    # The door: its gaps and a chrome handle.
    side = (z > 0.72) & (y > 0.36) & (y < 0.99)
    sill = (np.abs(y - 0.38) < 0.006) & (x > -0.62) & (x < 0.52)
    gap = side & ((np.abs(x - 0.52) < 0.008) | (np.abs(x + 0.62) < 0.008) | sill)
    lab[gap] = 5
    handle = side & (np.abs(y - 0.9) < 0.018) & (x > -0.58) & (x < -0.44)
    lab[handle] = 2
    return lab


def scene():
    s = [raum.Ground(0.0, mat="ground")]
    car = raum.Field(car_sdf, (-2.45, 0.15, -0.95), (2.45, 1.5, 0.95), mat="car", parts=car_parts)
    s.append(car)
    for wx in (WHEEL_X, -WHEEL_X):
        for sz in (-1, 1):
            z0 = sz * 0.62
            s.append(raum.cylinder((wx, WHEEL_R, z0), (0, 0, sz), 0.2, WHEEL_R, mat="tyre"))
            s.append(raum.cylinder((wx, WHEEL_R, sz * 0.8), (0, 0, sz), 0.035, 0.19, mat="chrome"))
            s.append(raum.Ellipsoid((wx, WHEEL_R, sz * 0.835), (0.09, 0.09, 0.04), mat="chrome"))
    # Bumpers with overriders, headlamps.
    for bx, ln in ((2.3, 1.62), (-2.3, 1.62)):
        s.append(raum.cylinder((bx, 0.42, -ln / 2), (0, 0, 1), ln, 0.075, mat="chrome"))
        for sz in (-0.42, 0.42):
            s.append(raum.cylinder((bx, 0.34, sz), (0, 1, 0), 0.28, 0.05, mat="chrome"))
    for sz in (-0.6, 0.6):
        s.append(raum.cylinder((2.14, 0.7, sz), (1, 0, 0), 0.14, 0.11, mat="chrome"))
        s.append(raum.Ellipsoid((2.28, 0.7, sz), (0.04, 0.092, 0.092), mat="lamp"))
        s.append(raum.cylinder((2.2, 0.52, sz * 1.05), (1, 0, 0), 0.03, 0.045, mat="amber"))
    # The street: pavement and kerb, houses along it.
    s.append(raum.box((0, 0.08, -3.4), (60, 0.16, 3.0), mat="pavement"))
    for k, (hx, hw, hh) in enumerate([(-14, 7, 12), (-7.2, 6.6, 14), (-0.6, 6.6, 11), (6, 6.6, 13),
                                      (12.6, 6.6, 12), (19, 6.2, 14), (25, 6.6, 11)]):
        s.append(raum.box((hx, hh / 2, -8.4), (hw, hh, 6.4), mat="house", tag=k))
    s.append(raum.cylinder((3.2, 0.16, -2.3), (0, 1, 0), 4.2, 0.06, mat="iron"))
    s.append(raum.Ellipsoid((3.2, 4.5, -2.3), (0.22, 0.3, 0.22), mat="lamp"))
    return s


def env(r, seed):
    """The sky and the houses mirrored in the paint: a bright sky, a dark
    band of facades above the horizon, the street below."""
    up = r[..., 1]
    az = np.arctan2(r[..., 0], -r[..., 2])
    sky = lerp(rgb("#d8e6f2"), rgb("#4a7ab8"), np.clip(up * 1.6, 0, 1))
    cl = noise.fbm(seed + 40, 0.5, 4, x=az * 3, y=up * 6)
    sky = lerp(sky, rgb("#ffffff"), smoothstep(0.55, 0.8, cl) * 0.7)
    roof = 0.16 + 0.12 * noise.value(seed + 41, np.floor(az * 5) + 0.5, 0.5)
    fac = (up > 0) & (up < roof)
    win = ((az * 30) % 1.0 < 0.45) & (((up / max(roof.mean(), 1e-3)) * 4) % 1.0 < 0.5)
    fcol = np.where(win[..., None], rgb("#6a7a8a"), rgb("#4a3a30"))
    return np.where(fac[..., None], fcol, sky)


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    y = g.pos[..., 1]
    m = g.mask("ground")
    f1, f2, cid = noise.worley(7, 9, gx * 100, gz * 100 * 1.2)
    cob = ramp(cid, [(0, "#4a4640"), (0.5, "#6a645a"), (1, "#8a8274")]) * (1 - 0.5 * (f2 - f1 < 2.5))[..., None]
    cob = cob * (0.85 + 0.3 * noise.fbm(seed + 1, 0.08, 3, x=gx * 30, y=gz * 30))[..., None]
    alb[m] = cob[m]
    m = g.mask("pavement")
    slab = bau.ashlar(seed + 2, gx, gz, "#a8a296", course=0.6, block=0.6)
    alb[m] = slab[m]
    m = g.mask("house")
    tag = g.tag()
    pal = np.stack([rgb(c) for c in ["#d8b890", "#b8c4b0", "#e8d4b0", "#c89a80", "#d0c8b8", "#e0c090", "#a8b8c0"]])
    wall = pal[tag % len(pal)] * (0.9 + 0.2 * noise.fbm(seed + 3, 1.0, 4, x=u * 10, y=v * 10))[..., None]
    front = m & (g.n[..., 2] > 0.5)
    bau.window_grid(wall, front & (v > 3.2), u, v, 1.65, 2.9, 3.4, 0.9, 1.5, u_off=0.4)
    shop = front & (v > 0.2) & (v < 2.8) & (((u + 1.0) / 3.3) % 1.0 < 0.72)
    # Shop windows: goods on shelves behind the glass.
    goods = ramp(noise.value(seed + 4, np.floor(u * 3) + 0.5, np.floor(v * 2.5) + 0.5),
                 [(0, "#3a2a20"), (0.3, "#8a3a2a"), (0.5, "#c8a040"), (0.7, "#3a6a8a"), (1, "#d8d0c0")])
    shelf = ((v * 2.5) % 1.0) < 0.12
    wall[shop] = np.where(shelf[shop][:, None], rgb("#2a2420"), goods[shop] * 0.7)
    du = ((u + 1.0) / 3.3) % 1.0
    door = shop & (du > 0.5) & (tag % 2 == 0)
    wall[door] = rgb("#2a3a34")
    # Its glass, panels and brass handle.
    wall[door & (du > 0.54) & (du < 0.68) & (v > 1.2) & (v < 2.5)] = rgb("#5a6a74")
    wall[door & (du > 0.54) & (du < 0.68) & (v > 0.35) & (v < 1.0)] = rgb("#34463e")
    mould = door & ((np.abs(du - 0.535) < 0.006) | (np.abs(du - 0.685) < 0.006) |
                    (np.abs(v - 1.1) < 0.03) | (np.abs(v - 0.3) < 0.03))
    wall[mould] = rgb("#6a7a70")
    wall[door & (np.abs(du - 0.66) < 0.01) & (np.abs(v - 1.1) < 0.06)] = rgb("#d0a840")
    sign = front & (v > 2.85) & (v < 3.3) & (((u + 1.0) / 6.6) % 1.0 < 0.8)
    wall[sign] = pal[(tag + 3) % len(pal)][sign] * 0.6
    alb[m] = wall[m]
    m = g.mask("car")
    lab = np.round(u).astype(np.int32)
    paint = np.broadcast_to(rgb("#0a0b0d"), (hh, ww, 3)).copy()
    paint[m & (lab == 1)] = rgb("#0c1014")
    paint[m & (lab == 2)] = rgb("#b0b4b8")
    grille = m & (lab == 3)
    bars = ((y / 0.035) % 1.0) < 0.5
    paint[grille] = np.where(bars[grille][:, None], rgb("#c8ccd0"), rgb("#101010"))
    paint[m & (lab == 4)] = rgb("#b01818")
    paint[m & (lab == 5)] = rgb("#000000")
    alb[m] = paint[m]
    m = g.mask("tyre")
    tyre = np.broadcast_to(rgb("#141414"), (hh, ww, 3)).copy()
    rr = np.hypot(gx - np.where(gx > 0, WHEEL_X, -WHEEL_X), y - WHEEL_R)
    ww_ = (rr > 0.21) & (rr < 0.28) & (np.abs(g.n[..., 2]) > 0.7)
    tyre[ww_] = rgb("#ecebe6")
    alb[m] = tyre[m]
    m = g.mask("chrome")
    alb[m] = rgb("#c0c4c8")
    m = g.mask("lamp")
    alb[m] = rgb("#e8eef0")
    m = g.mask("amber")
    alb[m] = rgb("#e09030")
    m = g.mask("iron")
    alb[m] = rgb("#202428")

    col, lit = raum.sunlit(g, alb, SUN, (-3, 0, -5), (4, 5, 2), 3072, skip=("ground", "house"), ao=(8, 3.0),
                          sun_col=(1.08, 1.0, 0.88), sky_col=(0.45, 0.52, 0.66), ground_col=(0.3, 0.28, 0.24))
    # Gloss: black paint, glass and chrome mirror their surroundings.
    refl, rdir = raum.env_reflect(g, lambda r: env(r, seed), rgb("#3a3630"), 0.03)
    cosv = np.clip(-(g.dirs * g.n).sum(-1), 0, 1)
    fres = 0.14 + 0.7 * (1 - cosv) ** 3
    car = g.mask("car")
    k = np.zeros((hh, ww), np.float32)
    k[car] = fres[car]
    k[car & (lab == 1)] = (0.3 + 0.6 * (1 - cosv) ** 2)[car & (lab == 1)]
    chrome = g.mask("chrome", "lamp") | (car & ((lab == 2) | (lab == 3)))
    k[chrome] = 0.85
    col = col * (1 - k[..., None] * 0.6) + refl * k[..., None] * np.where(chrome[..., None], 1.0, 0.85)
    sunr = np.clip((rdir * raum.unit(SUN).astype(np.float32)).sum(-1), 0, 1)
    glint = (sunr ** 300 * 3 + sunr ** 30 * 0.25) * lit
    col = col + (glint * (car | chrome))[..., None] * rgb("#fff6e8")
    col = raum.air(g, col, 200, "#c0ccd8", 0.5)
    return col.astype(np.float32)


def render(seed):
    cam = raum.Camera((4.7, 1.15, 5.1), (0.2, 0.62, 0.0), fov=36, level=True, shift=(0.0, -0.04))
    sol = scene()
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    back = welt.day_sky(seed, horizon=300, cover=0.5, scale=150, sun=(-1.0, -0.5))
    img = raum.finish(g, col, back, SS)
    keep = raum.reduce((g.mask("chrome", "lamp") | (g.mask("car") & (np.round(g.u) >= 2))).astype(np.float32), SS)
    return painterly(img, seed, keep=np.clip(keep * 1.2, 0, 0.8))

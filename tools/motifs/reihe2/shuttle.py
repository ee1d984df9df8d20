"""A space shuttle in a hall: the white orbiter with its black belly,
nose and wing edges, delta wings, tail fin and three engine bells stands
on its gear in a great hangar under steel roof trusses, with yellow work
platforms, lamps, high windows and a polished floor that mirrors it."""
import numpy as np

from motifkit import W, H, Canvas, blur, coords, lerp, ramp, rgb, smoothstep, painterly, sample
from motifkit import noise
from . import raum, welt
from .raum import sd_round_box, sd_ellipsoid, smin_, smax_

SEED = 2015
SS = 2
SUN = (-0.3, 0.9, 0.3)   # light falling from the roof lights, a little from the left
HALL = (-48.0, 48.0, -30.0, 40.0, 32.0)   # x0, x1, z0, z1, roof height


def fuselage(p):
    body = sd_round_box(p, (-1.0, 4.7, 0.0), (15.0, 2.4, 2.6), 1.7)
    nose = sd_ellipsoid(p, (13.0, 4.35, 0.0), (5.6, 2.35, 2.6))
    cock = sd_ellipsoid(p, (10.2, 6.2, 0.0), (4.6, 1.75, 2.3))
    d = smin_(body, nose, 1.2)
    d = smin_(d, cock, 1.0)
    # A flat belly.
    return smax_(d, 2.25 - p[:, 1], 0.4)


def fuselage_parts(p):
    x, y, z = p[:, 0], p[:, 1], p[:, 2]
    lab = np.zeros(len(p), np.float32)
    # Cockpit windows: a row of panes under the hump.
    win = (x > 10.4) & (x < 12.6) & (y > 6.2) & (y < 7.1) & (np.abs(z) < 2.0)
    win &= (np.abs((((z + 2.0) / 0.8) % 1.0) - 0.5) < 0.42)
    lab[win] = 1
    # Payload bay door seams along the back.
    seam = (np.abs(np.abs(z) - 0.05) < 0.04) & (x < 8) & (x > -14) & (y > 6.8)
    hinge = (np.abs(((x + 14) / 5.5) % 1.0) < 0.015) & (x < 8) & (x > -14) & (y > 6.6)
    lab[seam | hinge] = 2
    return lab


def wing(sz):
    plan = [(7.0, 2.3), (2.0, 3.2), (-3.0, 5.6), (-12.6, 11.8), (-14.3, 12.0), (-15.6, 11.4), (-15.6, 2.3)]
    pts = []
    for x, z in plan:
        t = (z - 2.3) / 9.7
        top = 3.75 - 0.55 * t
        bot = 2.45 + 0.25 * t
        pts.append((x, top, sz * z))
        pts.append((x, bot, sz * z))
    return raum.hull(pts, mat="wing")


def truss(face, u, v):
    """Warren truss: top and bottom chords with diagonals (u along, v up)."""
    hgt = 3.0
    vg = v + hgt / 2
    chord = (vg < 0.35) | (vg > hgt - 0.35)
    k = (u / hgt) % 2.0
    diag = np.abs(vg - np.where(k < 1, k, 2 - k) * hgt) < 0.28
    post = ((u / hgt) % 1.0) < 0.06
    return ~(chord | diag | post) | (face < 4)


def scaffold(face, u, v):
    """Railings and bracing of a work platform's side."""
    vv = v % 2.2
    rail = (vv < 0.12) | (np.abs(vv - 1.1) < 0.06)
    post = ((u % 2.0) < 0.12)
    brace = np.abs(((u % 2.0) / 2.0) - (vv / 2.2)) < 0.05
    return ~(rail | post | brace) | (face < 4)


def scene():
    s = [raum.Ground(0.0, mat="floor")]
    s.append(raum.Field(fuselage, (-17.5, 2.1, -3.0), (19.2, 8.2, 3.0), mat="orbiter", parts=fuselage_parts))
    s.append(wing(1))
    s.append(wing(-1))
    s.append(raum.hull([(-15.2, 6.0, -0.35), (-6.5, 6.0, -0.35), (-15.2, 6.0, 0.35), (-6.5, 6.0, 0.35),
                        (-17.8, 15.2, -0.2), (-14.6, 15.2, -0.2), (-17.8, 15.2, 0.2), (-14.6, 15.2, 0.2)],
                       mat="fin"))
    for sz in (-1, 1):
        s.append(raum.Ellipsoid((-12.6, 6.6, sz * 2.0), (4.2, 1.0, 1.05), mat="orbiter"))
    for (ey, ez) in ((6.0, 0.0), (4.3, -1.45), (4.3, 1.45)):
        s.append(raum.Cone((-15.8, ey, ez), (-1, 0, 0), 3.4, 0.55, 1.2, mat="engine", caps=False))
        s.append(raum.cylinder((-15.9, ey, ez), (-1, 0, 0), 0.3, 0.7, mat="engine"))
    s.append(raum.box((-16.2, 2.7, 0), (1.6, 0.3, 5.0), mat="belly"))
    # Landing gear.
    for (gx, gz) in ((10.5, 0.0), (-5.0, 3.6), (-5.0, -3.6)):
        s.append(raum.cylinder((gx, 0.6, gz), (0, 1, 0), 1.8, 0.16, mat="gear"))
        for dz in (-0.35, 0.35):
            s.append(raum.cylinder((gx, 0.6, gz + dz - 0.12), (0, 0, 1), 0.24, 0.6, mat="tyre"))
    # The hall: walls, roof, trusses, windows, platforms.
    x0, x1, z0, z1, top = HALL
    s.append(raum.box((0, top / 2, z0 - 0.5), (x1 - x0, top, 1.0), mat="wall"))
    s.append(raum.box((x0 - 0.5, top / 2, (z0 + z1) / 2), (1.0, top, z1 - z0), mat="wall"))
    s.append(raum.box((x1 + 0.5, top / 2, (z0 + z1) / 2), (1.0, top, z1 - z0), mat="wall"))
    s.append(raum.box((0, top + 0.5, (z0 + z1) / 2), (x1 - x0, 1.0, z1 - z0), mat="roof"))
    for k in range(-5, 6):
        s.append(raum.box((k * 8.5, top - 1.5, (z0 + z1) / 2), (z1 - z0, 3.0, 0.3), mat="steel", cut=truss,
                          local_uv=True, R=np.array([[0, 0, -1.0], [0, 1.0, 0], [1.0, 0, 0]])))
    # A work platform on the far side, and a mobile stair by the nose.
    s.append(raum.box((-4.0, 5.0, -14.5), (12, 10, 2.4), mat="platform", cut=scaffold, local_uv=True, R=np.eye(3)))
    s.append(raum.box((-4.0, 10.05, -14.5), (12.2, 0.2, 2.6), mat="deck"))
    s.append(raum.box((-4.0, 4.4, -14.5), (12.2, 0.2, 2.6), mat="deck"))
    s.append(raum.box((12.0, 3.5, -6.5), (2.4, 7, 3.0), mat="platform", cut=scaffold, local_uv=True, R=np.eye(3)))
    s.append(raum.box((12.0, 7.05, -6.5), (2.6, 0.2, 3.2), mat="deck"))
    # A low barrier for visitors in front.
    for k in range(12):
        s.append(raum.cylinder((-20 + k * 4.0, 0, 15.2), (0, 1, 0), 1.0, 0.05, mat="gear"))
    s.append(raum.box((2.0, 0.95, 15.2), (44.0, 0.05, 0.05), mat="rope"))
    return s


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    emis = np.zeros((hh, ww, 3), np.float32)
    shine = np.zeros((hh, ww), np.float32)
    px_, py_, pz_ = g.pos[..., 0], g.pos[..., 1], g.pos[..., 2]
    m = g.mask("floor")
    fl = ramp(noise.fbm(seed + 1, 1.5, 4, x=px_ * 3, y=pz_ * 3), [(0, "#6a6a6c"), (0.5, "#848486"), (1, "#9a9a9c")])
    joints = ((px_ / 6.0) % 1.0 < 0.006) | ((pz_ / 6.0) % 1.0 < 0.006)
    fl[joints] *= 0.7
    # Yellow safety lines round the orbiter.
    line = (np.abs(np.maximum(np.abs(px_ + 0.5) - 21, np.abs(pz_) - 15)) < 0.15)
    fl[line] = rgb("#e0b020")
    alb[m] = fl[m]
    shine[m] = 0.3
    # Thermal tiles: white on top, black below, a grid of tile lines.
    tiles_u = (px_ / 0.3) % 1.0
    tiles_v = ((py_ + pz_) / 0.3) % 1.0
    grid = (tiles_u < 0.08) | (tiles_v < 0.08)
    for mat in ("orbiter", "wing", "fin"):
        m = g.mask(mat)
        c = np.broadcast_to(rgb("#f0f0ee"), (hh, ww, 3)).copy()
        c *= (0.93 + 0.07 * noise.fbm(seed + 2, 0.8, 3, x=px_ * 4, y=py_ * 4 + pz_ * 2))[..., None]
        belly = g.n[..., 1] < -0.35
        if mat == "orbiter":
            belly |= (py_ < 3.1)
            lab = np.round(u).astype(np.int32)
            # Black around the windows and on the nose cap.
            nose = (px_ > 17.2)
            frame = (px_ > 9.8) & (px_ < 13.2) & (py_ > 5.9) & (py_ < 7.3) & (np.abs(pz_) < 2.3)
            c[m & frame] = rgb("#2a2a2e")
            c[m & (lab == 1)] = rgb("#101418")
            c[m & (lab == 2)] = rgb("#9a9a9a")
            c[m & nose] = rgb("#3a3a3c")
            shine[m & (lab == 1)] = 0.8
        if mat == "wing":
            le = np.abs(np.abs(pz_) - np.interp(px_, [-12.6, -3.0, 2.0, 7.0], [11.8, 5.6, 3.2, 2.3])) < 0.5
            le &= g.n[..., 0] > 0.3
            c[m & le] = rgb("#3a3a3c")
            # An elevon seam near the trailing edge.
            c[m & (np.abs(px_ + 13.6) < 0.05)] *= 0.6
        if mat == "fin":
            c[m & (np.abs(px_ + 15.4 - (py_ - 6) * 0.27) < 0.05)] *= 0.6
        dark = np.where(grid[..., None], rgb("#202022"), rgb("#141416"))
        c = np.where((belly)[..., None], dark, c)
        c = np.where((grid & ~belly)[..., None], c * 0.9, c)
        alb[m] = c[m]
        shine[m] = np.maximum(shine[m], 0.12)
    m = g.mask("belly")
    alb[m] = rgb("#1a1a1c")
    m = g.mask("engine")
    alb[m] = ramp(noise.fbm(seed + 3, 0.5, 3, x=px_ * 5, y=py_ * 5), [(0, "#6a6a70"), (1, "#a0a0a8")])[m]
    shine[m] = 0.6
    m = g.mask("gear")
    alb[m] = rgb("#b8b8bc")
    m = g.mask("rope")
    alb[m] = rgb("#a01818")
    m = g.mask("tyre")
    alb[m] = rgb("#18181a")
    m = g.mask("wall")
    wl = ramp(noise.fbm(seed + 4, 1.0, 3, x=u * 2, y=v * 2), [(0, "#8a949c"), (1, "#a8b0b8")])
    ribs = ((u / 1.0) % 1.0) < 0.12
    wl[ribs] *= 0.85
    high = (v > 20) & (v < 28) & (((u / 7.0) % 1.0) < 0.8)
    mull = high & ((((u / 1.4) % 1.0) < 0.08) | (((v - 20) / 2.0) % 1.0 < 0.06))
    # Below: a dado of darker panels, doors, red fire points, pipes, posters.
    dado = v < 6.0
    wl[dado] = wl[dado] * 0.8
    panel = dado & ((((u / 3.0) % 1.0) < 0.03) | ((v / 2.0) % 1.0 < 0.04))
    wl[panel] *= 0.7
    door = (((u / 13.0) % 1.0) < 0.22) & (v < 4.2)
    wl[door] = rgb("#3a4250")
    fire = (np.abs(((u / 13.0) % 1.0) - 0.4) * 13 < 0.4) & (np.abs(v - 1.8) < 0.5)
    wl[fire] = rgb("#c02020")
    pipe = (np.abs(v - 7.2) < 0.18) | (np.abs(v - 7.9) < 0.12)
    wl[pipe] = rgb("#5a7a9a")
    post = (v > 9) & (v < 15) & (np.abs(((u / 11.0) % 1.0) - 0.55) * 11 < 2.2)
    pc = ramp(noise.value(seed + 7, np.floor(u / 11.0) + 0.5, 0.5) + 0 * u,
              [(0, "#2a4a7a"), (0.5, "#e8e0d0"), (1, "#a03a2a")])
    # Each poster shows a planet with a ring on a field of its own colour.
    pu = u - (np.floor(u / 11.0) + 0.55) * 11.0
    pr = np.hypot(pu, (v - 12.2) * 1.0)
    planet = pr < 1.3
    ring_ = np.abs(np.hypot(pu, (v - 12.2) * 3.2) - 1.9) < 0.18
    art = np.where(planet[..., None], lerp(rgb("#d89a50"), rgb("#f0d8a0"), smoothstep(-1.3, 1.3, -pu - (v - 12.2))),
                   np.where(ring_[..., None], rgb("#e8e0c8"), pc))
    wl[post] = art[post]
    wl[post & ((((u / 11.0) % 1.0 - 0.55) * 11 > 2.0) | (v < 9.15) | (v > 14.85))] = rgb("#f0f0f0")
    alb[m] = wl[m]
    emis[m & high] = rgb("#dfeaf6")
    emis[m & mull] = 0
    alb[m & mull] = rgb("#404448")
    # A big banner with rings and stars on the back wall.
    ban = m & (np.abs(u - 6) < 9) & (v > 10) & (v < 18) & (g.n[..., 2] > 0.5)
    alb[ban] = rgb("#1e2a5a")
    st = ban & (noise.value(seed + 6, np.floor(u * 1.5) + 0.5, np.floor(v * 1.5) + 0.5) > 0.85)
    alb[st] = rgb("#f0f0f0")
    rng_ = ban & (np.abs(np.hypot(u - 6, (v - 14) * 2.2) - 7.0) < 0.35)
    alb[rng_] = rgb("#c8a030")
    m = g.mask("roof")
    alb[m] = rgb("#6a7078")
    lamp = m & ((np.hypot(((px_ / 8.5) % 1.0 - 0.5) * 8.5, ((pz_ / 10) % 1.0 - 0.5) * 10)) < 0.9)
    emis[lamp] = rgb("#fff8e0") * 1.4
    m = g.mask("steel")
    alb[m] = rgb("#8a9098")
    m = g.mask("platform")
    alb[m] = rgb("#e0b020")
    m = g.mask("deck")
    alb[m] = rgb("#5a5a5c")

    col, lit = raum.sunlit(g, alb, SUN, (-25, 0, -14), (22, 30, 14), 3072,
                           skip=("floor", "wall", "roof", "steel"), ao=(8, 2.5),
                          sun_col=(0.9, 0.88, 0.82), sky_col=(0.55, 0.58, 0.62), ground_col=(0.42, 0.42, 0.42), wrap=0.3)
    col = col + (shine * raum.sun_glint(g, SUN, 20) * lit * 0.6)[..., None]
    col = col + emis
    col = raum.air(g, col, 250, "#9aa4b0", 0.4)
    return col.astype(np.float32)


def render(seed):
    cam = raum.Camera((25.0, 11.0, 27.0), (1.0, 11.0, 0.0), fov=58, level=True, shift=(0.0, -0.12))
    sol = scene()
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    # The polished floor mirrors the hall dimly.
    refl = raum.mirror_image(sol, cam, SS, lambda gg: shade(gg, seed), np.zeros((H, W, 3), np.float32),
                             skip=("floor",))
    hh, ww = g.h, g.w
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    blurry = blur(refl, 3.0)
    wav = noise.fbm(seed + 20, 20, 3, x=px, y=py * 3) - 0.5
    rr = sample(blurry, px, np.clip(py + wav * 10, 0, hh - 1))
    fm = g.mask("floor")
    col[fm] = col[fm] * 0.75 + rr[fm] * 0.3
    img = raum.reduce(col.astype(np.float32), SS)
    cv = Canvas(img)
    # Visitors by the barrier, for scale.
    r = np.random.default_rng(seed + 30)
    spots = [(r.uniform(-12, 22), r.uniform(15.5, 21)) for k in range(9)] + [(-9.0, -9.5), (14.5, -3.0), (6.0, 9.0)]
    cv.apply(welt.figures(cam, spots, r, ["#3a4a6a", "#8a2a2a", "#2a5a3a", "#5a4a3a", "#d8a030", "#2a2a2a"]))
    # Light shafts from the high windows.
    x, y = coords()
    shaft = np.clip(1 - np.abs(((x * 0.8 + y * 0.6) / 140) % 1.0 - 0.5) * 4, 0, 1) * smoothstep(500, 0, y) * 0.08
    cv.glow(shaft, "#fff4e0")
    return painterly(cv.img, seed)

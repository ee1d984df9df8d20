"""A town hall: a stone hall with an arcade, tall mullioned windows,
stepped gables, a steep roof with dormers and a clock tower crowned by a
lantern and spire, flags flying; gabled houses, market stalls and a
fountain on the cobbled square in front."""
import numpy as np

from motifkit import Batch, Canvas, coords, lerp, ramp, rgb, painterly
from motifkit import noise
from . import raum, welt, bau
from .kirchtuerme import octa_spire

SEED = 2010
SS = 2
SUN = (-0.5, 0.6, 0.62)


def arcade(face, u, v):
    """Round arches through the arcade wall (u along it, v up from its middle)."""
    vg = v + 3.2
    c = np.round(u / 4.0) * 4.0
    hole = (np.hypot(u - c, np.maximum(vg - 3.6, 0)) < 1.55) & (vg < 5.15) & (np.abs(u - c) < 1.55)
    return hole & (face >= 4) & (np.abs(u) < 19.5)


def stepped_gable(s, x, z0, z1, y0, ridge, steps, mat):
    """Steps of a gable end wall rising to the ridge."""
    zc = (z0 + z1) / 2
    half = (z1 - z0) / 2
    for k in range(steps):
        t0 = k / steps
        hw = half * (1 - t0)
        h0 = y0 + (ridge - y0) * t0
        h1 = y0 + (ridge - y0) * (k + 1) / steps
        s.append(raum.box((x, (h0 + h1) / 2 + 0.4, zc), (1.0, h1 - h0 + 0.8, 2 * hw + 0.2), mat=mat))
        for sz in (-1, 1):
            s.append(raum.box((x, h1 + 0.55, zc + sz * (hw - 0.3)), (1.2, 0.3, 0.8), mat="trim"))


def scene(rng):
    s = [raum.Ground(0.0, mat="ground")]
    s.append(raum.box((0, 8.5, 0), (40, 17, 12), mat="hall"))
    s.append(raum.box((0, 17.2, 0), (40.6, 0.5, 12.6), mat="trim"))
    s.append(raum.box((0, 6.5, 0), (40.3, 0.35, 12.3), mat="trim"))
    s.append(raum.hull([(-20, 17.4, -6.5), (20, 17.4, -6.5), (-20, 17.4, 6.5), (20, 17.4, 6.5),
                        (-20, 28, 0), (20, 28, 0)], mat="roof"))
    for sx in (-1, 1):
        stepped_gable(s, sx * 20.2, -6.3, 6.3, 17.4, 29.5, 6, "hall")
    # The arcade in front of the ground floor.
    s.append(raum.box((0, 3.2, 7.6), (40, 6.4, 1.2), mat="arcade", cut=arcade, local_uv=True,
                      R=np.eye(3)))
    s.append(raum.box((0, 6.7, 7.2), (40.4, 0.6, 2.2), mat="trim"))
    # Dormers.
    for k in range(-3, 4):
        if k == 0:
            continue
        xk = k * 5.0
        s.append(raum.box((xk, 19.6, 3.6), (1.8, 2.4, 1.6), mat="dormer"))
        s.append(raum.hull([(xk - 1.1, 20.8, 2.8), (xk + 1.1, 20.8, 2.8), (xk, 21.9, 2.8),
                            (xk - 1.1, 20.8, 4.6), (xk + 1.1, 20.8, 4.6), (xk, 21.9, 4.6)], mat="roof"))
    # The clock tower in the middle of the front.
    s.append(raum.box((0, 19, 4.5), (8, 38, 8), mat="hall", tag=1))
    s.append(raum.box((0, 38.3, 4.5), (9, 0.6, 9), mat="trim"))
    s.append(raum.box((0, 39.2, 4.5), (8.8, 1.2, 8.8), mat="rail"))
    pts = [(np.cos(np.pi / 8 + k * np.pi / 4) * 3.0, np.sin(np.pi / 8 + k * np.pi / 4) * 3.0 + 4.5) for k in range(8)]
    s.append(raum.prism(pts, 38.6, 45.0, mat="lantern"))
    s.append(octa_spire(0, 4.5, 45.0, 3.4, 4.0, "spire"))
    s.append(raum.Ellipsoid((0, 50.0, 4.5), (2.0, 2.2, 2.0), mat="spire"))
    s.append(raum.cylinder((0, 51.6, 4.5), (0, 1, 0), 3.5, 0.8, mat="spire"))
    s.append(raum.Cone((0, 55.0, 4.5), (0, 1, 0), 6.0, 0.7, 0.0, mat="spire"))
    s.append(raum.Ellipsoid((0, 61.2, 4.5), (0.5, 0.5, 0.5), mat="gold"))
    # Flag poles on the tower's parapet.
    for sx in (-1, 1):
        s.append(raum.cylinder((sx * 3.8, 39.8, 8.3), (0, 1, 0), 7.5, 0.09, mat="pole"))
    # Gabled houses on both sides of the square.
    tag = 10
    for side in (-1, 1):
        for k in range(5):
            hgt = rng.uniform(11, 15)
            zc = 8 + k * 10.5
            # Houses turned towards the square, gables to the middle.
            s.append(raum.box((side * 31, hgt / 2, zc), (12, hgt, 10), mat="house", tag=tag))
            s.append(raum.hull([(side * 25, hgt, zc - 5), (side * 25, hgt, zc + 5), (side * 37, hgt, zc - 5),
                                (side * 37, hgt, zc + 5), (side * 25, hgt + 7, zc), (side * 37, hgt + 7, zc)],
                               mat="house", tag=tag))
            s.append(raum.hull([(side * 24.6, hgt - 0.3, zc - 5.4), (side * 24.6, hgt - 0.3, zc + 5.4),
                                (side * 37.5, hgt - 0.3, zc - 5.4), (side * 37.5, hgt - 0.3, zc + 5.4),
                                (side * 24.6, hgt + 7.4, zc), (side * 37.5, hgt + 7.4, zc)], mat="housroof", tag=tag))
            tag += 1
    # Market stalls with striped awnings, and the fountain.
    for (mx, mz, yaw) in [(-12, 22, 0.1), (-4, 27, -0.05), (10, 24, 0.2), (16, 31, -0.1), (-15, 34, 0.15)]:
        s.append(raum.box((mx, 0.5, mz), (3.2, 1.0, 1.8), yaw=yaw, mat="stall"))
        s.append(raum.hull([tuple(np.array([mx, 0, mz]) + raum.rot_y(yaw) @ np.array(p)) for p in
                            ((-1.9, 2.4, -1.4), (1.9, 2.4, -1.4), (-1.9, 2.0, 1.4), (1.9, 2.0, 1.4),
                             (-1.9, 2.55, -1.4), (1.9, 2.55, -1.4), (-1.9, 2.15, 1.4), (1.9, 2.15, 1.4))],
                           mat="awning", tag=int(mx)))
        for ox in (-1.5, 1.5):
            s.append(raum.cylinder(tuple(np.array([mx, 0, mz]) + raum.rot_y(yaw) @ np.array([ox, 0, 1.3])),
                                   (0, 1, 0), 2.1, 0.05, mat="pole"))
    s.append(raum.cylinder((6, 0, 16), (0, 1, 0), 0.7, 3.0, mat="trim"))
    s.append(raum.cylinder((6, 0, 16), (0, 1, 0), 0.75, 2.6, mat="water"))
    s.append(raum.cylinder((6, 0, 16), (0, 1, 0), 3.5, 0.35, mat="trim"))
    s.append(raum.Ellipsoid((6, 4.0, 16), (0.5, 0.9, 0.5), mat="gold"))
    return s


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    y = g.pos[..., 1]
    tag = g.tag()
    m = g.mask("ground")
    cob = bau.cobbles(5, gx, gz, 22, [(0, "#6a625a"), (0.5, "#8a8070"), (1, "#a89a84")])
    # A pattern of lighter paving in rings round the fountain.
    ring = (np.hypot(gx - 6, gz - 16) % 6.0) < 0.7
    cob = np.where(ring[..., None], cob * 1.25, cob)
    alb[m] = cob[m]
    m = g.mask("hall", "arcade")
    stone = bau.ashlar(seed + 1, u, v, "#c8a880", course=0.55, block=1.2)
    front = m & (g.n[..., 2] > 0.5)
    win = bau.Windows(frame="#e8dcc4", glass="#1e2630")
    hall = front & (tag == 0)
    for k in range(-4, 5):
        if abs(k) == 0:
            continue
        uc = k * 4.0 + (0 if abs(k) > 1 else np.sign(k) * 1.2)
        win.paint(stone, hall, u, v, uc - 0.9, 8.0, 1.8, 3.6, 2, 4, arch=True)
        win.paint(stone, hall, u, v, uc - 0.8, 12.6, 1.6, 3.2, 2, 3)
    tw = front & (tag == 1)
    win.paint(stone, tw, u, v, -1.1, 8.0, 2.2, 4.0, 2, 4, arch=True)
    win.paint(stone, tw, u, v, -1.0, 13.0, 2.0, 3.4, 2, 3, arch=True)
    win.paint(stone, tw, u, v, -1.0, 19.0, 2.0, 3.4, 2, 3, arch=True)
    # The clock.
    cr = np.hypot(u, v - 31.0)
    stone[tw & (cr < 2.6)] = rgb("#f2ecda")
    stone[tw & (np.abs(cr - 2.6) < 0.3)] = rgb("#c89a30")
    ang = np.arctan2(v - 31.0, u)
    ticks = tw & (np.abs(cr - 2.2) < 0.25) & ((np.abs(((ang / (np.pi / 6)) % 1.0) - 0.5) > 0.42))
    stone[ticks] = rgb("#2a2a2a")
    hands = tw & (cr < 2.0) & ((np.abs(ang - 1.9) < 0.07) | ((np.abs(ang - 0.3) < 0.05) & (cr < 1.5)))
    stone[hands] = rgb("#1a1a1a")
    # Coat of arms over the middle arch.
    arms = tw & (np.abs(u) < 1.3) & (v > 24.5) & (v < 27.5) & (np.abs(u) < 1.3 * (1 - np.clip((24.9 - v) / 0.6, 0, 1)))
    stone[arms] = np.where((u < 0)[arms][:, None], rgb("#b02a22"), rgb("#e8c040"))
    alb[m] = stone[m]
    m = g.mask("trim", "rail")
    alb[m] = bau.ashlar(seed + 2, u, v, "#e0d0b4", course=0.4, block=0.8)[m]
    m = g.mask("roof", "spire")
    alb[m] = bau.slate(seed + 3, u, v, "#3e4a52", row=0.25, w=0.35)[m]
    m = g.mask("lantern", "dormer")
    lan = bau.plaster(seed + 4, u, v, "#e8dcc4")
    bau.window_grid(lan, m & (np.abs(g.n[..., 1]) < 0.3), u, v, 2.3, 10.0, 39.5, 1.0, 4.0, glass="#1a1a22",
                    u_off=0.65, bars=False)
    bau.window_grid(lan, g.mask("dormer") & (g.n[..., 2] > 0.5), u, v, 5.0, 10.0, 15.5, 0.9, 1.3)
    alb[m] = lan[m]
    m = g.mask("gold")
    alb[m] = rgb("#e0b040")
    m = g.mask("pole")
    alb[m] = rgb("#d8d8d0")
    m = g.mask("house")
    pal = np.stack([rgb(c) for c in ["#e8c8a0", "#d8dcc8", "#f0d8b8", "#c8a890", "#e8e0c8", "#d0b090"]])
    wall = pal[tag % len(pal)] * (0.9 + 0.2 * noise.fbm(seed + 5, 1.5, 4, x=u * 10, y=v * 10))[..., None]
    vert = m & (np.abs(g.n[..., 1]) < 0.3)
    gl = bau.window_grid(wall, vert, u, v, 2.4, 3.0, 3.2, 1.0, 1.5)
    # Cornices between the floors and painted shutters.
    wall[vert & (((v - 3.0) % 3.0) < 0.16) & (v > 2.9)] = rgb("#f0ead8")
    lu = (u / 2.4) % 1.0
    shut = vert & (v > 3.95) & (((v - 3.2) % 3.0) > 0.75) & (((v - 3.2) % 3.0) < 2.25) & \
        (np.abs(np.abs(lu - 0.5) - 0.31) < 0.08)
    wall[shut] = np.stack([rgb(c) for c in ["#3a6a4a", "#8a3a2a", "#3a4a7a"]])[tag % 3][shut]
    shop = vert & (v < 2.9) & (((u / 3.0) % 1.0) < 0.7) & (v > 0.3)
    wall[shop] = rgb("#2a2620")
    alb[m] = wall[m]
    m = g.mask("housroof")
    clay = np.stack([rgb(c) for c in ["#a8482a", "#8e3a24", "#b85a34"]])[tag % 3]
    alb[m] = (bau.pantiles(seed + 6, u, v, "#ffffff", row=0.3, w=0.25) * clay)[m]
    m = g.mask("stall")
    alb[m] = ramp(noise.fbm(seed + 7, 0.3, 3, x=u * 10, y=v * 10), [(0, "#6a4a2a"), (1, "#9a7a4a")])[m]
    m = g.mask("awning")
    cols = np.stack([rgb(c) for c in ["#c82a2a", "#2a6ab0", "#2a8a4a", "#e0a020"]])
    stripe = ((u / 0.35) % 1.0) < 0.5
    aw = np.where(stripe[..., None], cols[np.abs(tag) % 4], rgb("#f4f0e8"))
    alb[m] = aw[m]
    m = g.mask("water")
    alb[m] = rgb("#4a7a90")

    col, lit = raum.sunlit(g, alb, SUN, (-40, 0, -10), (40, 62, 60), 4096, skip=("ground",), ao=(6, 2.5),
                          sun_col=(1.1, 1.0, 0.86), sky_col=(0.42, 0.5, 0.64), ground_col=(0.32, 0.3, 0.24))
    # The vault of the arcade is dim.
    behind = g.mask("hall") & (tag == 0) & (g.pos[..., 2] > 5.9) & (y < 6.4)
    col[behind] *= 0.45
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    gm = win.glass_mask | gl
    col[gm] = lerp(col[gm], bau.glass_reflection(seed + 8, px, py)[gm] * 0.65, 0.4)
    return col.astype(np.float32)


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((-10.0, 1.7, 76.0), (0.0, 1.7, 0.0), fov=56, level=True, shift=(0.0, 0.58))
    sol = scene(rng)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    back = welt.day_sky(seed, horizon=700, cover=0.5, scale=190, sun=(-1.0, -0.5), cirrus=0.4)
    img = raum.finish(g, col, back, SS)
    cv = Canvas(img)
    x, y = coords()
    r = np.random.default_rng(seed + 40)
    b = Batch()
    # Flags on the tower, stirring in the wind.
    for sx, cset in ((-1, ("#c82a22", "#f0f0f0")), (1, ("#e8c020", "#1a1a1a"))):
        px0, py0, _ = cam.project(np.array([[sx * 3.8, 47.0, 8.3]]))
        px1, py1, _ = cam.project(np.array([[sx * 3.8, 44.6, 8.3]]))
        L = 70 * sx
        for band, c in enumerate(cset):
            pts = []
            for k in range(11):
                t = k / 10
                wy = np.sin(t * 5 + sx) * 4 * t
                yy0 = py0[0] + (py1[0] - py0[0]) * band / 2
                pts.append((px0[0] + t * L, yy0 + wy))
            pts2 = [(px_, py_ + (py1[0] - py0[0]) / 2) for px_, py_ in pts]
            b.polygon(pts + pts2[::-1], rgb(c), 1)
    # Townsfolk on the square.
    cv.apply(b)
    cv.apply(welt.figures(cam, list(zip(r.uniform(-22, 22, 60), r.uniform(12, 44, 60))), r,
                          ["#3a4a6a", "#6a2a2a", "#2a4a2a", "#5a4a3a", "#8a6a3a", "#2a2a2a", "#a0a0a8"]))
    return painterly(cv.img, seed)

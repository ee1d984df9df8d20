"""Construction cranes: three lattice tower cranes with long jibs, counter
weights, cabs and hanging loads stand over a concrete building rising in
its scaffolding, site huts and a fence below, in warm evening light."""
import numpy as np

from motifkit import W, Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt, bau

SEED = 2016
SS = 2
SUN = (-0.75, 0.42, 0.5)


def lattice_box(center, size, R, mat, tag, bay):
    """A lattice girder: a box whose faces are open between chords, struts
    and diagonals. The long axis is local x (jibs) or local y (masts)."""
    sx, sy, sz = size
    long_axis = int(np.argmax(size))

    half = np.array(size) / 2

    def panel(along, across, h_across):
        chord = np.abs(np.abs(across) - h_across) < 0.14
        t = (along / bay) % 1.0
        strut = (t < 0.05) | (t > 0.95)
        k = np.floor(along / bay)
        a = (across + h_across) / (2 * h_across)
        d = np.where(k % 2 == 0, t, 1 - t)
        diag = np.abs(a - d) * bay < 0.09
        return chord | strut | diag

    def cut(face, u, v):
        # On the faces across local axis a, u runs along axis a+1 and v
        # along a+2; the two end faces stay closed.
        hole = np.zeros(u.shape, bool)
        for axis in range(3):
            sel = face // 2 == axis
            if not sel.any() or axis == long_axis:
                continue
            a1, a2 = (axis + 1) % 3, (axis + 2) % 3
            if a1 == long_axis:
                solid = panel(u[sel], v[sel], half[a2])
            else:
                solid = panel(v[sel], u[sel], half[a1])
            hole[sel] = ~solid
        return hole

    return raum.box(center, size, R=R, mat=mat, tag=tag, cut=cut, local_uv=True)


def crane(cx, cz, height, yaw, jib, tag, hook):
    """Solids of one tower crane at (cx, 0, cz)."""
    s = []
    I = np.eye(3)
    s.append(raum.box((cx, 0.6, cz), (4.0, 1.2, 4.0), mat="concrete"))
    s.append(lattice_box((cx, height / 2, cz), (1.9, height, 1.9), I, "crane", tag, 1.9))
    R = raum.rot_y(yaw)
    ax = R @ np.array([1.0, 0, 0])
    top = np.array([cx, height, cz])
    s.append(raum.box(tuple(top + [0, 1.1, 0]), (2.6, 2.2, 2.6), R=R, mat="crane", tag=tag))
    cab = top + ax * 1.2 + R @ np.array([0, 1.4, 1.8])
    s.append(raum.box(tuple(cab), (2.2, 2.4, 1.8), R=R, mat="cab", tag=tag))
    s.append(lattice_box(tuple(top + [0, 2.2 + 4.5, 0]), (1.3, 9.0, 1.3), R, "crane", tag, 1.5))
    # Jib and counter jib.
    jc = top + [0, 2.9, 0] + ax * (jib / 2 + 1.3)
    s.append(lattice_box(tuple(jc), (jib, 1.5, 1.4), R, "crane", tag, 2.2))
    cc = top + [0, 2.9, 0] - ax * 8.5
    s.append(raum.box(tuple(cc), (15.0, 0.5, 2.4), R=R, mat="crane", tag=tag))
    for k in range(3):
        s.append(raum.box(tuple(top + [0, 1.6, 0] - ax * (13.0 + k * 1.1)), (1.0, 2.6, 2.3), R=R, mat="concrete"))
    # Pendant ties from the peak to the jib and counter jib.
    peak = top + [0, 11.2, 0]
    for p in (top + [0, 3.6, 0] + ax * jib * 0.62, top + [0, 3.2, 0] - ax * 15.0):
        d = p - peak
        s.append(raum.cylinder(tuple(peak), d, np.linalg.norm(d), 0.06, mat="cable"))
    # Trolley, hoist rope and the load.
    tr = top + [0, 2.1, 0] + ax * hook[0]
    s.append(raum.box(tuple(tr), (1.4, 0.6, 1.6), R=R, mat="crane", tag=tag))
    ly = hook[1]
    s.append(raum.cylinder((tr[0], ly + 1.2, tr[2]), (0, 1, 0), tr[1] - ly - 1.2, 0.03, mat="cable"))
    s.append(raum.box((tr[0], ly + 0.9, tr[2]), (0.5, 0.6, 0.4), mat="hook"))
    if hook[2] == "beams":
        for k in range(4):
            s.append(raum.box((tr[0], ly - 0.2 * k, tr[2]), (9.0, 0.2, 0.3), R=raum.rot_y(yaw + 0.7),
                              mat="beam"))
    else:
        s.append(raum.Cone((tr[0], ly - 1.4, tr[2]), (0, 1, 0), 1.8, 0.4, 0.9, mat="bucket"))
    return s


def netting(u, v):
    """Green safety net over the scaffolding, torn open in a few places."""
    gap = noise.value(5, np.floor(u / 2.5) + 0.5, np.floor(v / 2.0) + 0.5) < 0.35
    return (v < -1.5) & ~gap


def building(rng):
    """A concrete frame of floors and columns, scaffolding on its front."""
    s = []
    x0, x1, z0, z1 = -14.0, 16.0, -18.0, 2.0
    floors = 9
    fh = 3.3
    for f in range(floors + 1):
        y = f * fh
        if f == floors:
            # The top slab is only half done.
            s.append(raum.box(((x0 + x1) / 2 - 6, y, (z0 + z1) / 2), (x1 - x0 - 12, 0.3, z1 - z0), mat="slab"))
        else:
            s.append(raum.box(((x0 + x1) / 2, y, (z0 + z1) / 2), (x1 - x0, 0.3, z1 - z0), mat="slab"))
    for f in range(floors):
        y = f * fh + fh / 2
        for xc in np.arange(x0 + 0.3, x1, 5.0):
            for zc in (z0 + 0.3, z1 - 0.3, (z0 + z1) / 2):
                if f == floors - 1 and xc > x1 - 12:
                    continue
                s.append(raum.box((xc, y, zc), (0.5, fh, 0.5), mat="column"))
        if f < floors - 3:
            # Lower floors already have walls with window openings.
            s.append(raum.box((x0 + 0.05, y, (z0 + z1) / 2), (0.25, fh, z1 - z0), mat="wall"))
    # Scaffolding with green netting up the front.
    def scaff(face, u, v):
        lv = v % 2.0
        rail = lv < 0.1
        post = (u % 2.5) < 0.1
        diag = np.abs(((u % 2.5) / 2.5) - (lv / 2.0)) < 0.04
        return ~(rail | post | diag | netting(u, v)) | (face < 4)
    s.append(raum.box(((x0 + x1) / 2 - 4, (floors - 2) * fh / 2, z1 + 1.2), (x1 - x0 - 6, (floors - 2) * fh, 0.1),
                      mat="scaffold", cut=scaff, local_uv=True, R=np.eye(3)))
    # Site huts, a fence, piles of material.
    for k, (hx, hz, hy, col) in enumerate([(24, 10, 1.3, 0), (24, 13, 1.3, 1), (24, 10, 3.9, 2), (-24, 12, 1.3, 3)]):
        s.append(raum.box((hx, hy, hz), (6.0, 2.6, 2.5), mat="hut", tag=col))
    # Materials in the foreground: pallets of bricks, pipes, cones, a mixer.
    for k, (bx, bz) in enumerate([(-8, 40), (-5.5, 41), (-7, 43.5), (6, 46), (8.5, 45)]):
        s.append(raum.box((bx, 0.08, bz), (1.2, 0.16, 1.0), mat="pallet"))
        s.append(raum.box((bx, 0.6, bz), (1.1, 0.9, 0.9), mat="bricks"))
    for k in range(6):
        s.append(raum.cylinder((14, 0.35 + (k // 3) * 0.6, 36 + (k % 3) * 0.62 + (k // 3) * 0.3), (1, 0, 0.15), 7.0, 0.3,
                               mat="pipe"))
    for (cx_, cz_) in [(-2, 48), (1, 50), (4, 51.5), (-12, 47)]:
        s.append(raum.Cone((cx_, 0, cz_), (0, 1, 0), 0.75, 0.2, 0.02, mat="cone"))
        s.append(raum.box((cx_, 0.02, cz_), (0.45, 0.04, 0.45), mat="cone"))
    # Close to the viewer: planks, a bundle of reinforcing bars, rubble.
    for k in range(7):
        for j in range(3):
            s.append(raum.box((-6.0 + j * 0.34, 0.07 + k * 0.15, 48.0), (0.3, 0.13, 3.2), yaw=0.3, mat="plank",
                              tag=k * 3 + j))
    for k in range(14):
        s.append(raum.cylinder((1.0, 0.05 + (k % 4) * 0.07, 51.0 + (k // 4) * 0.09 + (k % 4) * 0.03),
                               (1, 0, -0.3), 6.0, 0.03, mat="rebar"))
    for k in range(9):
        a = k * 0.7
        s.append(raum.Ellipsoid((6.5 + np.cos(a) * 1.2, 0.15, 50.0 + np.sin(a) * 0.9),
                                (0.5 + 0.15 * (k % 3), 0.4, 0.45), mat="rubble"))
    s.append(raum.box((-17, 1.0, 33), (3.0, 1.2, 2.0), mat="hut", tag=1))
    s.append(raum.Cone((-17.8, 1.6, 33), (1, 0.55, 0), 2.6, 0.95, 0.55, mat="mixer"))
    for wx in (-18.2, -15.8):
        for wz in (32, 34):
            s.append(raum.cylinder((wx, 0.4, wz - 0.1), (0, 0, 1), 0.2, 0.4, mat="tyre"))
    s.append(raum.Cone((-20, 0, 2), (0, 1, 0), 2.5, 4.0, 0.3, mat="sand"))
    for k in range(5):
        s.append(raum.box((10 + k * 0.1, 0.2 + k * 0.35, 12), (8.0, 0.3, 1.8), mat="beam"))
    return s


def scene(rng):
    s = [raum.Ground(0.0, mat="ground")]
    s += building(rng)
    s += crane(-20.0, -8.0, 54.0, 0.35, 46.0, 0, (30.0, 28.0, "beams"))
    s += crane(30.0, -22.0, 64.0, 2.7, 50.0, 1, (22.0, 40.0, "bucket"))
    s += crane(-52.0, -45.0, 46.0, -0.4, 40.0, 2, (18.0, 20.0, "bucket"))
    return s


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    px_, py_, pz_ = g.pos[..., 0], g.pos[..., 1], g.pos[..., 2]
    tag = g.tag()
    m = g.mask("ground")
    gr = ramp(noise.fbm(seed + 1, 3, 5, x=px_, y=pz_), [(0, "#5a4e40"), (0.5, "#7a6a54"), (1, "#9a8a70")])
    tracks = np.abs(((px_ * 0.4 + pz_ * 0.9) / 2.2) % 1.0 - 0.5) < 0.06
    tread = ((px_ * 0.9 - pz_ * 0.4) / 0.25) % 1.0 < 0.4
    gr[tracks] *= 0.8
    gr[tracks & tread] *= 0.85
    puddle = smoothstep(0.72, 0.76, noise.fbm(seed + 2, 8, 4, x=px_, y=pz_))
    gr = lerp(gr, rgb("#8a9cb0"), puddle * 0.7)
    f1, f2, cid = noise.worley(13, 14, px_ * 100, pz_ * 100)
    stones = (f1 < 4.5) & (noise.fbm(seed + 10, 3, 3, x=px_, y=pz_) > 0.35)
    wet = smoothstep(0.55, 0.75, noise.fbm(seed + 14, 2, 4, x=px_ * 2, y=pz_ * 2))
    gr = gr * (1 - 0.3 * wet)[..., None]
    gr[stones] = (gr * (0.7 + 0.6 * cid)[..., None])[stones]
    alb[m] = gr[m]
    cols = np.stack([rgb("#f0b418"), rgb("#e86a1a"), rgb("#e8d020")])
    m = g.mask("crane")
    alb[m] = cols[np.clip(tag, 0, 2)][m]
    m = g.mask("cab")
    cab = cols[np.clip(tag, 0, 2)].copy()
    winz = m & (np.abs(g.n[..., 1]) < 0.3) & (np.abs(v) < 0.7) & (u > -0.3)
    cab[winz] = rgb("#2a3a48")
    alb[m] = cab[m]
    m = g.mask("concrete", "slab", "column", "wall")
    con = ramp(noise.fbm(seed + 3, 1.0, 4, x=u * 3 + pz_, y=v * 3), [(0, "#8a8680"), (0.5, "#a8a49c"), (1, "#c0bab0")])
    stain = smoothstep(0.6, 0.9, noise.fbm(seed + 4, 0.5, 3, x=u * 20, y=v * 2))
    con = con * (1 - 0.15 * stain)[..., None]
    alb[m] = con[m]
    wm = g.mask("wall")
    opening = wm & (((u / 5.0) % 1.0) > 0.3) & (((u / 5.0) % 1.0) < 0.8) & ((py_ % 3.3) > 0.9) & ((py_ % 3.3) < 2.6)
    alb[opening] = rgb("#2a2a2c")
    m = g.mask("scaffold")
    sc = np.broadcast_to(rgb("#7a7e82"), (hh, ww, 3)).copy()
    net = netting(u, v) & m
    weave = (((u / 0.15) % 1.0) < 0.3) | (((v / 0.15) % 1.0) < 0.3)
    folds = 0.75 + 0.35 * np.sin(u * 2.3 + noise.fbm(seed + 9, 1.0, 3, x=u * 3, y=v * 0.5) * 4)
    sc[net] = (rgb("#2e7a44") * (folds * (0.8 + 0.3 * noise.fbm(seed + 5, 0.6, 3, x=u * 5, y=v * 5)))[..., None]
               * (1 - 0.2 * weave)[..., None])[net]
    alb[m] = sc[m]
    m = g.mask("hut")
    hc = np.stack([rgb(c) for c in ["#2a5a9a", "#c8c8c0", "#2a7a4a", "#b83a2a"]])
    hut = hc[np.clip(tag, 0, 3)]
    rib = ((u / 0.3) % 1.0) < 0.3
    hut = np.where(rib[..., None], hut * 0.8, hut)
    hw = (np.abs(g.n[..., 1]) < 0.3) & (np.abs(((u / 3.0) % 1.0) - 0.5) < 0.15) & (np.abs(((v + 20) % 2.6) - 1.5) < 0.35)
    hut[hw] = rgb("#303a44")
    alb[m] = hut[m]
    for mat, c in (("cable", "#2a2a2a"), ("hook", "#e8c020"), ("beam", "#5a6a7a"), ("bucket", "#6a6a6a"),
                   ("pallet", "#9a7a50"), ("pipe", "#4a6a8a"), ("tyre", "#1a1a1a"), ("mixer", "#e8e4dc"),
                   ("rebar", "#7a4a30"), ("rubble", "#8a8478")):
        m = g.mask(mat)
        alb[m] = rgb(c)
    m = g.mask("plank")
    board = ramp(noise.fbm(seed + 11, 0.2, 3, x=u * 30, y=v * 3), [(0, "#8a6438"), (1, "#d0a870")])
    board = board * (0.75 + 0.5 * ((g.tag() * 0.618) % 1.0))[..., None]
    alb[m] = board[m]
    m = g.mask("rubble")
    alb[m] = (rgb("#8a8478") * (0.7 + 0.5 * noise.fbm(seed + 12, 0.1, 3, x=px_ * 30, y=pz_ * 30))[..., None])[m]
    m = g.mask("bricks")
    alb[m] = bau.bricks(seed + 7, u * 3, v * 3, "#a84a30")[m]
    m = g.mask("cone")
    band = (py_ > 0.3) & (py_ < 0.48)
    alb[m] = np.where(band[..., None], rgb("#f4f4f0"), rgb("#f05a10"))[m]
    m = g.mask("mixer")
    stripe = ((u / (2 * np.pi) * 6 + v * 0.8) % 1.0) < 0.5
    alb[m] = np.where(stripe[..., None], rgb("#e8e4dc"), rgb("#e06a10"))[m]
    m = g.mask("sand")
    alb[m] = (rgb("#c8a870") * (0.85 + 0.3 * noise.fbm(seed + 6, 0.3, 3, x=u * 10, y=v * 10))[..., None])[m]

    col, lit = raum.sunlit(g, alb, SUN, (-75, 0, -80), (80, 80, 25), 4096, skip=("ground",), ao=(6, 2.5),
                          sun_col=(1.3, 1.0, 0.7), sky_col=(0.4, 0.45, 0.62), ground_col=(0.35, 0.28, 0.22))
    col = raum.air(g, col, 600, "#e0c0a0", 0.5)
    return col.astype(np.float32)


def sky(seed, hy):
    x, y = coords()
    img = ramp(np.clip(y / (hy + 60) + (noise.fbm(seed, 400, 3) - 0.5) * 0.08, 0, 1),
               [(0, "#2a4a86"), (0.45, "#5a78b0"), (0.75, "#c8a8a8"), (1, "#f0c088")])
    img = img * (0.92 + 0.16 * noise.fbm(seed + 1, 30, 4))[..., None]
    cir = noise.fbm(seed + 4, 60, 5, x=x * 0.35 + y * 0.5, y=y * 2.5)
    img = lerp(img, rgb("#f0dcc8"), smoothstep(0.5, 0.85, cir) * 0.35)
    # The low sun on the left warms the sky there.
    img = img + (np.exp(-((x + 100) ** 2 + (y - hy) ** 2) / (2 * 420 ** 2)) * 0.35)[..., None] * rgb("#ffb060")

    def dens(xx, yy):
        return welt.cloud_density(seed + 2, 180, 0.5, 2.6, xx, yy) * (0.5 + 0.5 * smoothstep(0, 300, yy))

    img = welt.clouds(img, seed, dens, (-1.0, 0.2), "#ffd0a0", "#6a6a90", steps=4, step=10, absorb=1.8,
                      rim="#ffe0b0")
    cv = Canvas(img)
    # The city beyond the site.
    r = np.random.default_rng(seed + 3)
    b = Batch()
    for i in range(70):
        bx = r.uniform(-20, W + 20)
        bw = r.uniform(20, 70)
        bh = r.uniform(15, 90) * (1.6 if r.random() < 0.1 else 1)
        c = lerp(rgb("#7a6a7a"), rgb("#c8a8a0"), r.random() * 0.7)
        b.polygon([(bx, hy + 2), (bx + bw, hy + 2), (bx + bw, hy - bh), (bx, hy - bh)], c, 1)
        b.polygon([(bx, hy + 2), (bx + bw * 0.3, hy + 2), (bx + bw * 0.3, hy - bh), (bx, hy - bh)],
                  np.minimum(c * 1.15 + 0.04, 1), 1)
        for wy in np.arange(hy - bh + 4, hy - 2, 6):
            for wx in np.arange(bx + 3, bx + bw - 3, 5):
                if r.random() < 0.5:
                    b.polygon([(wx, wy), (wx + 2, wy), (wx + 2, wy + 3), (wx, wy + 3)], c * 0.8, 1)
    cv.apply(b)
    return cv.img


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((-4.0, 1.7, 58.0), (4.0, 1.7, 0.0), fov=62, level=True, shift=(0.0, 0.42))
    sol = scene(rng)
    hy = raum.horizon_row(cam)
    back = sky(seed, hy)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    img = raum.finish(g, col, back, SS, far=300)
    keep = raum.reduce(g.mask("crane", "cable").astype(np.float32), SS)
    return painterly(img, seed, keep=np.clip(keep, 0, 0.7))

"""An ornate park gate: two wrought-iron wings with scrolls, medallions and
gilded spear tips under an arched overthrow with a crown, hung between
stone piers with urns; railings and hedges to the sides, and through the
bars an avenue of trees leading to a round garden temple."""
import numpy as np

from motifkit import Canvas, coords, ramp, rgb, smoothstep, painterly
from motifkit import noise
from . import raum, welt, bau

SEED = 2011
SS = 2
SUN = (-0.45, 0.6, 0.66)
LEAF_W, LEAF_H = 2.9, 4.2


def ring(u, v, cu, cv_, r, t):
    return np.abs(np.hypot(u - cu, v - cv_) - r) < t


def leaf_pattern(u, v):
    """Iron and gilding of one gate wing; u 0..LEAF_W from the hinge, v up
    from the bottom. Returns (iron, gold) masks."""
    t = 0.03
    frame = ((u < 0.07) | (u > LEAF_W - 0.07)) & (v < LEAF_H)
    rails = (np.abs(v - 0.12) < 0.05) | (np.abs(v - 0.6) < 0.03) | (np.abs(v - 1.05) < 0.03) | \
        (np.abs(v - (LEAF_H - 0.05)) < 0.05)
    rails &= (u > 0) & (u < LEAF_W)
    bars = (np.abs(((u / 0.17) % 1.0) - 0.5) * 0.17 < 0.014) & (v > 0.12) & (v < LEAF_H + 0.32)
    # Spear tips above the top rail.
    tip_v = v - LEAF_H
    bu = np.abs(((u / 0.17) % 1.0) - 0.5) * 0.17
    tips = (tip_v > 0.22) & (tip_v < 0.42) & (bu < 0.05 * (1 - (tip_v - 0.22) / 0.2))
    # A band of C-scrolls low down.
    cs = (u % 0.45)
    scroll = ring(cs, v, 0.225, 0.83, 0.16, t * 0.7) & (v > 0.6) & (v < 1.05)
    # The medallion: rings, spokes and a rosette.
    mc = (LEAF_W / 2, 2.5)
    rr = np.hypot(u - mc[0], v - mc[1])
    ang = np.arctan2(v - mc[1], u - mc[0])
    med = ring(u, v, mc[0], mc[1], 0.62, 0.035) | ring(u, v, mc[0], mc[1], 0.42, 0.025)
    spokes = (rr < 0.62) & (rr > 0.15) & (np.abs(((ang / (np.pi / 8)) % 1.0) - 0.5) < 0.06)
    petals = (rr < 0.3) & (np.abs(np.sin(ang * 4)) * 0.28 > rr - 0.02)
    hole_med = rr < 0.62
    bars &= ~hole_med | (rr > 0.64)
    # Scrolls in the corners of the upper panel.
    sc = ring(u, v, 0.5, LEAF_H - 0.5, 0.3, t) | ring(u, v, LEAF_W - 0.5, LEAF_H - 0.5, 0.3, t)
    sc |= ring(u, v, 0.5, 1.55, 0.3, t) | ring(u, v, LEAF_W - 0.5, 1.55, 0.3, t)
    iron = frame | rails | bars | scroll | med | spokes | sc | tips
    gold = tips | petals | (ring(u, v, mc[0], mc[1], 0.42, 0.03) & hole_med)
    return iron | gold, gold


def overthrow_pattern(u, v):
    """The arch over the gate: u from the middle, v up from its foot."""
    span = LEAF_W + 0.05
    arch_top = 1.3 * np.cos(np.clip(u / span, -1, 1) * np.pi / 2)
    t = 0.035
    rim = (np.abs(v - arch_top) < t * 1.6) & (np.abs(u) < span)
    base = (np.abs(v - 0.04) < 0.05) & (np.abs(u) < span)
    inside = (v > 0.05) & (v < arch_top) & (np.abs(u) < span)
    bars = inside & (np.abs(((u / 0.34) % 1.0) - 0.5) * 0.34 < 0.014)
    s1 = ring(np.abs(u), v, 1.1, 0.45, 0.32, t) & inside
    s2 = ring(np.abs(u), v, 2.1, 0.3, 0.22, t) & inside
    # The crown on top.
    cv_ = 1.55
    crown = (np.abs(u) < 0.42) & (v > cv_ - 0.2) & (v < cv_ + 0.35 - 0.3 * np.abs(np.sin(u * 11)))
    ball = np.hypot(u, v - (cv_ + 0.5)) < 0.09
    gold = crown | ball | (np.hypot(np.abs(u) - 1.1, v - 0.45) < 0.09)
    return rim | base | bars | s1 | s2 | gold, gold


def rail_pattern(u, v):
    bars = (np.abs(((u / 0.16) % 1.0) - 0.5) * 0.16 < 0.013) & (v > -1.0) & (v < 0.95)
    rails = (np.abs(v + 0.95) < 0.04) | (np.abs(v - 0.7) < 0.03)
    bu = np.abs(((u / 0.16) % 1.0) - 0.5) * 0.16
    tip = (v > 0.95) & (v < 1.12) & (bu < 0.04 * (1 - (v - 0.95) / 0.17))
    return bars | rails | tip, tip


def leaf_cut(face, u, v):
    iron, _ = leaf_pattern(u + LEAF_W / 2, v + LEAF_H / 2 + 0.2)
    return ~iron | (face < 4)


def leaf_cut_r(face, u, v):
    iron, _ = leaf_pattern(LEAF_W / 2 - u, v + LEAF_H / 2 + 0.2)
    return ~iron | (face < 4)


def over_cut(face, u, v):
    iron, _ = overthrow_pattern(u, v + 0.9)
    return ~iron | (face < 4)


def rail_cut(face, u, v):
    iron, _ = rail_pattern(u, v)
    return ~iron | (face < 4)


def scene(rng):
    s = [raum.Ground(0.0, mat="ground")]
    I = np.eye(3)
    gy = LEAF_H / 2 + 0.2
    s.append(raum.box((-LEAF_W / 2, gy, 0), (LEAF_W, LEAF_H + 0.5, 0.05), mat="iron", tag=1, cut=leaf_cut,
                      local_uv=True, R=I))
    s.append(raum.box((LEAF_W / 2, gy, 0), (LEAF_W, LEAF_H + 0.5, 0.05), mat="iron", tag=2, cut=leaf_cut_r,
                      local_uv=True, R=I))
    s.append(raum.box((0, LEAF_H + 0.2 + 0.9, 0), (2 * LEAF_W + 0.2, 1.8, 0.05), mat="iron", tag=3, cut=over_cut,
                      local_uv=True, R=I))
    # Stone piers with caps and urns.
    for sx in (-1, 1):
        px = sx * (LEAF_W + 0.65)
        s.append(raum.box((px, 0.2, 0), (1.4, 0.4, 1.4), mat="stone"))
        s.append(raum.box((px, 2.9, 0), (1.1, 5.0, 1.1), mat="pier"))
        s.append(raum.box((px, 5.55, 0), (1.4, 0.3, 1.4), mat="stone"))
        s.append(raum.box((px, 5.85, 0), (1.0, 0.3, 1.0), mat="stone"))
        s.append(raum.cylinder((px, 6.0, 0), (0, 1, 0), 0.25, 0.22, mat="stone"))
        s.append(raum.Ellipsoid((px, 6.65, 0), (0.5, 0.45, 0.5), mat="stone"))
        s.append(raum.cylinder((px, 6.95, 0), (0, 1, 0), 0.15, 0.38, mat="stone"))
        s.append(raum.Ellipsoid((px, 7.25, 0), (0.16, 0.22, 0.16), mat="gilt"))
        # Railings on a low wall, running off to the side.
        for k in range(3):
            cx = sx * (LEAF_W + 1.2 + 2.6 * k + 1.3)
            s.append(raum.box((cx, 0.35, 0), (2.6, 0.7, 0.5), mat="stone"))
            s.append(raum.box((cx, 1.75, 0), (2.6, 2.2, 0.04), mat="iron", tag=4, cut=rail_cut, local_uv=True, R=I))
            ppx = sx * (LEAF_W + 1.2 + 2.6 * (k + 1))
            s.append(raum.box((ppx, 1.4, 0), (0.5, 2.8, 0.5), mat="stone"))
            s.append(raum.Ellipsoid((ppx, 3.0, 0), (0.28, 0.3, 0.28), mat="stone"))
    # Hedges behind the railings.
    for sx in (-1, 1):
        s.append(raum.box((sx * 10.5, 1.3, -1.6), (9.0, 2.6, 1.6), mat="hedge"))
    # The avenue and the temple at its end.
    for k in range(9):
        zt = -8.0 - k * 11.0
        for sx in (-1, 1):
            s += raum.tree(sx * (6.5 + rng.normal(0, 0.3)), zt, 13 + rng.normal(0, 1), 4.0 + rng.normal(0, 0.3),
                           rng, lumps=11, squash=0.85)
    tz = -108.0
    s.append(raum.cylinder((0, 0, tz), (0, 1, 0), 1.0, 6.0, mat="stone"))
    for k in range(10):
        a = k * 2 * np.pi / 10
        s.append(raum.cylinder((np.cos(a) * 5.0, 1.0, tz + np.sin(a) * 5.0), (0, 1, 0), 6.0, 0.35, mat="temple"))
    s.append(raum.cylinder((0, 7.0, tz), (0, 1, 0), 1.0, 5.6, mat="temple"))
    s.append(raum.Ellipsoid((0, 8.0, tz), (5.4, 4.2, 5.4), mat="dome", clip_y=0.0))
    s.append(raum.Ellipsoid((0, 12.3, tz), (0.4, 0.5, 0.4), mat="gilt"))
    return s


def shade(g, seed):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    shine = np.zeros((hh, ww), np.float32)
    gx, gz = g.pos[..., 0], g.pos[..., 2]
    tag = g.tag()
    m = g.mask("ground")
    lawn = ramp(noise.fbm(seed + 1, 2, 5, x=gx, y=gz), [(0, "#4a7428"), (0.5, "#6a9434"), (1, "#8eac48")])
    path = (np.abs(gx) < 3.3 + np.maximum(gz, 0) * 0.25)
    gravel = ramp(noise.fbm(seed + 2, 0.25, 3, x=gx, y=gz), [(0, "#9a8e76"), (0.5, "#c4b898"), (1, "#ddd2b2")])
    edge = np.abs(np.abs(gx) - (3.3 + np.maximum(gz, 0) * 0.25)) < 0.12
    gr = np.where(path[..., None], gravel, lawn)
    gr[edge] = gr[edge] * 0.7
    circle = np.hypot(gx, gz + 108) < 9
    gr = np.where(circle[..., None], gravel, gr)
    alb[m] = gr[m]
    m = g.mask("iron")
    gold = np.zeros((hh, ww), bool)
    for t_, fn in ((1, lambda uu, vv: leaf_pattern(uu + LEAF_W / 2, vv + LEAF_H / 2 + 0.2)),
                   (2, lambda uu, vv: leaf_pattern(LEAF_W / 2 - uu, vv + LEAF_H / 2 + 0.2)),
                   (3, lambda uu, vv: overthrow_pattern(uu, vv + 0.9)), (4, rail_pattern)):
        sel = m & (tag == t_)
        if sel.any():
            _, gm = fn(u[sel], v[sel])
            gold[np.nonzero(sel)[0][gm], np.nonzero(sel)[1][gm]] = True
    iron = rgb("#1e2426") * (0.8 + 0.4 * noise.fbm(seed + 3, 0.2, 3, x=u * 20, y=v * 20))[..., None]
    alb[m] = iron[m]
    alb[gold] = rgb("#d8a838")
    shine[m] = 0.25
    shine[gold] = 0.8
    m = g.mask("stone", "pier", "temple")
    alb[m] = bau.ashlar(seed + 4, u, v, "#d4c8b0", course=0.45, block=0.9)[m]
    # Sunken panels in the piers.
    pier = g.mask("pier") & (np.abs(g.n[..., 1]) < 0.3)
    pu = np.abs(g.pos[..., 0] - np.round(g.pos[..., 0] / (LEAF_W + 0.65)) * (LEAF_W + 0.65))
    pu = np.where(np.abs(g.n[..., 0]) > 0.5, np.abs(g.pos[..., 2]), pu)
    panel = pier & (pu < 0.38) & (g.pos[..., 1] > 1.2) & (g.pos[..., 1] < 4.8)
    alb[panel] = alb[panel] * 0.82
    m = g.mask("gilt")
    alb[m] = rgb("#d8a838")
    shine[m] = 0.8
    m = g.mask("dome")
    alb[m] = ramp(noise.fbm(seed + 5, 0.5, 4, x=u * 8, y=v), [(0, "#4a8a74"), (1, "#72aa90")])[m]
    raum.foliage(g, alb, seed + 6, ("hedge",), 0.2, 0.45, [(0, "#1e4018"), (1, "#3e6a2a")], feature=0.3)
    raum.foliage(g, alb, seed + 8, ("leaves",), 0.6, 1.0, [(0, "#1e4418"), (0.5, "#44702a"), (1, "#86aa44")],
                 feature=0.8)
    m = g.mask("bark")
    alb[m] = rgb("#4a3c30")
    col, lit = raum.sunlit(g, alb, SUN, (-16, 0, -120), (16, 16, 3), 4096, skip=("ground",), ao=(5, 2.0),
                          sun_col=(1.1, 1.0, 0.86), sky_col=(0.42, 0.5, 0.64), ground_col=(0.32, 0.32, 0.24))
    # Glints on iron and gold.
    hv = raum.unit(np.array(SUN) - g.dirs.mean((0, 1)))
    sp = np.clip((g.n * hv.astype(np.float32)).sum(-1), 0, 1) ** 30 * lit
    col = col + (shine * sp)[..., None] * rgb("#fff4d8")
    col = raum.air(g, col, 260, "#c0ccd8", 0.6)
    return col.astype(np.float32)


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((1.6, 1.7, 11.5), (0.0, 1.7, 0.0), fov=56, level=True, shift=(0.0, 0.42))
    sol = scene(rng)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed)
    back = welt.day_sky(seed, horizon=560, cover=0.5, scale=170, sun=(-1.0, -0.45), cirrus=0.4)
    cv0 = Canvas(back)
    x, y = coords()
    hy = raum.horizon_row(cam)
    line = hy - 40 + welt.line1d(seed + 3, 120, 5) * 60
    mk = welt.under(line, 1.5)
    cv0.paint(mk, ramp(noise.fbm(seed + 4, 30, 5), [(0, "#3e5e3e"), (0.5, "#5a7a4c"), (1, "#7a9664")]))
    cv0.apply(welt.leaf_dabs(cv0.img, seed + 5, mk, 5000, size=(2, 5)))
    back = cv0.img
    img = raum.finish(g, col, back, SS, far=160)
    cv = Canvas(img)
    leaves = raum.reduce(g.mask("leaves", "hedge").astype(np.float32), SS)
    cv.apply(welt.leaf_dabs(cv.img, seed + 20, leaves, 40000, size=(1.8, 4.0)))
    # The iron and its gilding stay crisp under the brush.
    keep = raum.reduce(g.mask("iron", "gilt").astype(np.float32), SS)
    # Tufts of grass and daisies along the foot of the wall.
    lawn = g.mask("ground") & (np.abs(g.pos[..., 0]) > 3.6 + np.maximum(g.pos[..., 2], 0) * 0.25)
    grass = raum.reduce(lawn.astype(np.float32), SS)
    cv.apply(welt.grass_strokes(seed + 21, grass * smoothstep(620, 800, y), 4000, 620, 900,
                                ["#4a7228", "#6e9634", "#8aac46"], len_far=6, len_near=26, w_far=1.0, w_near=2.6))
    cv.apply(welt.flowers(seed + 22, grass * smoothstep(640, 900, y), 300, ["#ffffff", "#f4e060", "#e070a0"],
                          size=(1.2, 3.5), y_far=640, y_near=900))
    return painterly(cv.img, seed, keep=np.clip(keep * 1.5, 0, 1) * 0.85)

"""A city skyline at night: across a river, a row of old houses with lit
windows, a great domed church in floodlight, towers of glass and a
television tower with its ball high above; a lamplit stone bridge, the
lights mirrored in the water, stars and a moon in a deep blue sky."""
import numpy as np

from motifkit import W, H, Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly, sample
from motifkit import noise, shapes
from . import raum, welt, bau

SEED = 2008
SS = 2
MOON = (0.3, 0.5, 0.8)


def arches(face, u, v):
    """Four arches through the side walls of the bridge (u along it, v up
    from its middle)."""
    vg = v + 4.1
    hole = np.zeros(u.shape, bool)
    for c in (-19.5, -6.5, 6.5, 19.5):
        hole |= (np.hypot(u - c, (vg - 0.3) * 1.15) < 5.3) & (vg < 6.2)
    return hole & (face >= 4)


def scene(rng):
    s = [raum.Ground(0.0, mat="water")]
    # The far embankment and the street along it.
    s.append(raum.box((0, 1.6, -44), (600, 3.2, 8), mat="quay"))
    s.append(raum.box((0, 3.3, -44), (600, 0.2, 8), mat="street"))
    houses = []
    x = -95.0
    while x < 110:
        w = rng.uniform(12, 20)
        h = rng.uniform(13, 21)
        d = 14
        cx = x + w / 2
        s.append(raum.box((cx, 3.3 + h / 2, -55), (w, h, d), mat="house", tag=len(houses)))
        top = 3.3 + h
        if rng.random() < 0.6:
            s.append(raum.hull([(x, top, -62), (x + w, top, -62), (x, top, -48), (x + w, top, -48),
                                (x + 1, top + 5, -55), (x + w - 1, top + 5, -55)], mat="roof"))
        houses.append((cx, w, h))
        x += w + rng.uniform(0.0, 0.6)
    # The domed church behind the houses, on the left.
    cz = -230.0
    cx = -70.0
    s.append(raum.box((cx, 22, cz), (70, 44, 60), mat="church"))
    s.append(raum.box((cx, 45, cz), (72, 2.5, 62), mat="church"))
    for ox in (-28, 28):
        s.append(raum.box((cx + ox, 52, cz + 26), (12, 16, 12), mat="church"))
        s.append(raum.Ellipsoid((cx + ox, 60, cz + 26), (6, 9, 6), mat="dome", clip_y=0.0))
        s.append(raum.Cone((cx + ox, 68.5, cz + 26), (0, 1, 0), 5, 0.6, 0.0, mat="gold"))
    s.append(raum.cylinder((cx, 46, cz), (0, 1, 0), 20, 20, mat="drum"))
    s.append(raum.box((cx, 66.5, cz), (44, 1.5, 44), mat="church"))
    s.append(raum.Ellipsoid((cx, 67, cz), (20, 26, 20), mat="dome", clip_y=0.0))
    s.append(raum.cylinder((cx, 92, cz), (0, 1, 0), 9, 3.5, mat="drum"))
    s.append(raum.Ellipsoid((cx, 101, cz), (3.6, 4, 3.6), mat="dome", clip_y=0.0))
    s.append(raum.Cone((cx, 104.5, cz), (0, 1, 0), 8, 0.5, 0.0, mat="gold"))
    # Towers of glass and offices further back.
    for (tx, tz, tw, th, td) in [(110, -260, 34, 80, 30), (-10, -520, 40, 110, 36), (170, -360, 30, 95, 30),
                                 (-180, -380, 40, 70, 40), (230, -520, 50, 120, 40), (-20, -300, 26, 50, 26),
                                 (-130, -560, 36, 90, 36), (90, -620, 40, 100, 40)]:
        s.append(raum.box((tx, th * 0.65, tz), (tw, th * 1.3, td), mat="tower"))
    # The television tower: shaft, ball, antenna.
    tx, tz = 40.0, -430.0
    s.append(raum.Cone((tx, 0, tz), (0, 1, 0), 250, 9.0, 4.5, mat="concrete"))
    s.append(raum.Ellipsoid((tx, 212, tz), (16, 16, 16), mat="ball"))
    s.append(raum.cylinder((tx, 198, tz), (0, 1, 0), 4, 17.5, mat="ring"))
    s.append(raum.cylinder((tx, 226, tz), (0, 1, 0), 24, 3.2, mat="concrete"))
    s.append(raum.cylinder((tx, 250, tz), (0, 1, 0), 100, 1.4, mat="antenna"))
    # The bridge to the right, running across the river towards the viewer.
    bx = 52.0
    s.append(raum.box((bx, 4.1, -19), (50, 8.2, 11), mat="bridge", cut=arches, local_uv=True,
                      R=raum.rot_y(np.pi / 2)))
    s.append(raum.box((bx, 8.7, -19), (12, 0.9, 50), mat="bridge"))
    for sx in (-1, 1):
        s.append(raum.box((bx + sx * 5.7, 9.6, -19), (0.5, 1.0, 50), mat="bridge"))
    for zc in (-32.0, -19.0, -6.0):
        s.append(raum.box((bx, 4.0, zc), (12.4, 8.0, 2.2), mat="pier"))
    # A river boat with its lit saloon, passing on the left.
    s.append(raum.hull([(-62, 0.0, 8), (-30, 0.0, 8), (-62, 0.0, 14), (-30, 0.0, 14),
                        (-64, 1.8, 7.5), (-27, 1.8, 7.5), (-64, 1.8, 14.5), (-27, 1.8, 14.5),
                        (-24, 1.8, 11)], mat="boat"))
    s.append(raum.box((-47, 3.1, 11), (28, 2.6, 6), mat="saloon"))
    s.append(raum.box((-47, 4.5, 11), (29, 0.2, 6.6), mat="boat"))
    return s, houses


def sky(seed):
    x, y = coords()
    img = ramp(np.clip(y / 560 + (noise.fbm(seed, 400, 3) - 0.5) * 0.08, 0, 1),
               [(0, "#070b24"), (0.45, "#121c48"), (0.8, "#2a3266"), (1, "#6a4a62")])
    img = img * (0.88 + 0.24 * noise.fbm(seed + 1, 30, 4))[..., None]
    # A faint band of the galaxy and veils of haze, so no stretch is plain.
    band = np.exp(-((x * 0.45 + y - 250) / 120) ** 2) * noise.fbm(seed + 6, 40, 5)
    img = img + band[..., None] * rgb("#3a4278") * 0.45
    cv = Canvas(img)
    cv.apply(welt.stars(seed + 2, smoothstep(520, 200, y), 1500, bright=(0.25, 1.0), size=(0.4, 1.8)))
    img = cv.img

    def dens(xx, yy):
        d = welt.cloud_density(seed + 3, 160, 0.52, 3.0, xx, yy, warp=0.5)
        return d * (0.55 + 0.45 * smoothstep(60, 240, yy)) * (0.6 + 0.4 * noise.fbm(seed + 4, 300, 2, x=xx, y=yy))

    # Thin clouds lit from below by the city.
    img = welt.clouds(img, seed, dens, (0.0, 1.0), "#a87a7a", "#202448", steps=3, step=8, absorb=1.6)
    mx, my, mr = 1010, 120, 28
    d = shapes.circle(mx, my, mr)
    img = img + (np.exp(-np.maximum(d, 0) / 70) * 0.3)[..., None] * rgb("#b0b8e0")
    img = lerp(img, rgb("#f2eedc") * (0.88 + 0.12 * smoothstep(0.6, 0.3, noise.fbm(seed + 5, 12, 4)))[..., None],
               shapes.coverage(d, 1.2))
    return img


def lit_windows(seed, sel, u, v, bay, floor, v0, wid, hgt, key, frac=0.55):
    """Lit window mask, its light colour and the window frame mask."""
    bu = np.floor(u / bay)
    fv = np.floor((v - v0) / floor)
    lu = ((u / bay) % 1.0)
    lv = (((v - v0) / floor) % 1.0)
    inside = sel & (v > v0) & (np.abs(lu - 0.5) < wid / 2) & (np.abs(lv - 0.5) < hgt / 2)
    rnd = noise.value(seed, bu * 1.37 + key * 7.1 + 0.5, fv * 2.11 + 0.5)
    on = inside & (rnd < frac)
    warm = noise.value(seed + 1, bu * 3.1 + 0.5, fv * 1.7 + key)
    light = lerp(rgb("#ffb050"), rgb("#ffe8b0"), warm)
    light = np.where((warm < 0.15)[..., None], rgb("#c8d8ff"), light)
    return on, light, inside


def shade(g, seed, houses):
    u, v, alb = g.u, g.v, g.blank()
    hh, ww = g.h, g.w
    emis = np.zeros((hh, ww, 3), np.float32)
    y = g.pos[..., 1]
    m = g.mask("quay", "pier")
    alb[m] = bau.ashlar(seed + 1, u, v, "#8a8070", course=0.6, block=1.4)[m]
    m = g.mask("street")
    alb[m] = rgb("#404048")
    m = g.mask("house")
    tag = g.tag()
    pal = ["#c8b89a", "#b8a088", "#d0c4a8", "#a89c8c", "#c4a890", "#b4b0a4", "#d4b890"]
    base = np.zeros((hh, ww, 3), np.float32)
    for k in range(len(houses)):
        sel = m & (tag == k)
        base[sel] = rgb(pal[k % len(pal)])
    wall = base * (0.85 + 0.3 * noise.fbm(seed + 2, 1.5, 4, x=u * 10, y=v * 10))[..., None]
    front = m & (g.n[..., 2] > 0.5)
    on, light, frame = lit_windows(seed + 3, front, u, y, 3.0, 3.4, 4.2, 0.42, 0.55, 0.0, 0.5)
    wall[frame] = rgb("#1a1c24")
    # Shop fronts glowing at street level.
    shop = front & (y > 3.6) & (y < 6.5) & (np.abs(((u / 6.0) % 1.0) - 0.5) < 0.38)
    alb[m] = wall[m]
    emis[on] = light[on] * 1.1
    emis[shop] = rgb("#ffd090") * 0.9
    m = g.mask("roof")
    alb[m] = bau.slate(seed + 5, u, v, "#4a4e58", row=0.3, w=0.4)[m]
    dorm = m & (np.abs(((u / 3.0) % 1.0) - 0.5) < 0.12) & (((v / 2.4) % 1.0) < 0.3) & \
        (noise.value(seed + 6, np.floor(u / 3.0) + 0.5, np.floor(v / 2.4) + 0.5) < 0.35)
    emis[dorm] = rgb("#ffb860")
    m = g.mask("church", "drum")
    alb[m] = bau.ashlar(seed + 7, u, v, "#c8c0b0", course=1.2, block=2.5)[m]
    fr = m & (g.n[..., 2] > 0.5)
    arch = fr & (np.abs(((u / 9.0) % 1.0) - 0.5) < 0.16) & (y > 8) & (y < 30)
    alb[arch] = rgb("#20202a")
    m = g.mask("dome")
    alb[m] = ramp(noise.fbm(seed + 8, 0.5, 4, x=u * 8, y=v), [(0, "#3a6a5c"), (1, "#5a8a78")])[m]
    m = g.mask("gold")
    alb[m] = rgb("#e0b040")
    emis[m] = rgb("#806020")
    m = g.mask("tower")
    tower = ramp(noise.value(seed + 9, np.floor(u / 1.6) + 0.5, np.floor(y / 3.6) + 0.5), [(0, "#1a2230"), (1, "#2a3444")])
    alb[m] = tower[m]
    on, light, frame = lit_windows(seed + 10, m, u + 1000, y, 1.6, 3.6, 0.5, 0.8, 0.7, 3.0, 0.42)
    emis[on] = lerp(light[on], rgb("#d8e4ff"), 0.5) * 0.9
    m = g.mask("concrete")
    alb[m] = rgb("#a0a4a8")
    m = g.mask("ball")
    seg = (np.abs(((u / (2 * np.pi) * 24) % 1.0) - 0.5) > 0.44) | (np.abs(((v / 3.0) % 1.0) - 0.5) > 0.44)
    alb[m] = np.where(seg[..., None], rgb("#505868"), rgb("#8a96aa"))[m]
    m = g.mask("ring")
    on_r = m & (np.abs(((u / (2 * np.pi) * 60) % 1.0) - 0.5) < 0.3)
    alb[m] = rgb("#303640")
    emis[on_r] = rgb("#ffd8a0")
    m = g.mask("antenna")
    band = ((y / 12.0) % 1.0) < 0.5
    alb[m] = np.where(band[..., None], rgb("#c83020"), rgb("#d8d8d8"))[m]
    m = g.mask("boat")
    alb[m] = rgb("#e8e8ec")
    m = g.mask("saloon")
    alb[m] = rgb("#d8dce4")
    band = m & (np.abs(g.pos[..., 1] - 3.2) < 0.8) & (((g.pos[..., 0] + g.pos[..., 2]) / 1.6) % 1.0 < 0.8)
    emis[band] = rgb("#ffd8a0") * 1.1
    m = g.mask("bridge")
    alb[m] = bau.ashlar(seed + 11, u, v, "#9a8a74", course=0.5, block=1.1)[m]

    # Night light: a little moonlight and the glow of the sky, floodlights
    # from below on the church, the tower and the bridge, lamps on the quay.
    nd = np.clip((g.n * raum.unit(MOON).astype(np.float32)).sum(-1), 0, 1)
    amb = 0.08 + 0.06 * raum.sky_light(g.n)
    col = alb * (amb + 0.12 * nd)[..., None] * rgb("#8a9ad8")
    flood = np.zeros((hh, ww), np.float32)
    for mats, hgt, k in ((("church", "drum", "dome"), 90.0, 1.3), (("concrete", "ball"), 230.0, 1.0),
                         (("bridge", "pier", "quay"), 12.0, 1.1), (("house",), 30.0, 0.55)):
        mm = g.mask(*mats)
        flood[mm] = (k * (1 - 0.55 * np.clip(y / hgt, 0, 1)))[mm]
    facing = np.clip(g.n[..., 2] * 0.8 + 0.3, 0, 1)
    col = col + alb * (flood * facing)[..., None] * rgb("#ffd8a0") * 0.9
    # Street lamps pool their light on the quay and the housefronts.
    lamp = np.exp(-(((((g.pos[..., 0] + 500) / 16.0) % 1.0) - 0.5) * 16 / 6) ** 2) * np.exp(-np.clip(y - 3.3, 0, None) / 6)
    lamp *= g.mask("house", "quay", "street")
    col = col + alb * lamp[..., None] * rgb("#ffc070") * 0.7
    col = col + emis
    col = raum.air(g, col, 1600, "#3a3458", 0.6)
    return col.astype(np.float32)


def render(seed):
    rng = np.random.default_rng(seed)
    cam = raum.Camera((0.0, 3.0, 80.0), (4.0, 3.0, -60.0), fov=56, level=True, shift=(0.0, 0.34))
    sol, houses = scene(rng)
    sky_img = sky(seed)
    g = raum.cast(sol, cam, SS)
    col = shade(g, seed, houses)
    refl = raum.mirror_image(sol, cam, SS, lambda gg: shade(gg, seed, houses), sky_img)
    hh, ww = g.h, g.w
    py, px = np.mgrid[0:hh, 0:ww].astype(np.float32)
    hy = raum.horizon_row(cam) * SS
    near = np.clip((py - hy) / (hh - hy), 0, 1)
    # Lights on night water smear into long vertical streaks.
    wav = noise.fbm(seed + 20, 30, 4, x=px * 0.6, y=py * 3.0 / (0.1 + near)) - 0.5
    rr = sample(refl, px + wav * (4 + 22 * near), np.clip(py + wav * (6 + 60 * near), 0, hh - 1))
    rr = np.maximum(rr, sample(refl, px + wav * 3, np.clip(py - 10 - 40 * near, 0, hh - 1)) * 0.8)
    water = rr * 0.75 + rgb("#0a1028") * 0.5
    # Small waves catch the glow of the sky.
    chop = noise.fbm(seed + 22, 12, 4, x=px * 0.5, y=py * 2.5 / (0.2 + near))
    water = water * (1 + wav[..., None] * 0.6) + (smoothstep(0.6, 0.9, chop) * near)[..., None] * rgb("#3a3a6a") * 0.6
    col = np.where(g.mask("water")[..., None], water, col)
    img = np.where(g.hit[..., None], col, raum.upsample(sky_img, SS))
    img = raum.reduce(img.astype(np.float32), SS)
    cv = Canvas(img)
    # Lamps along the quay and on the bridge, with halos.
    b = Batch()
    glow = np.zeros((H, W), np.float32)
    x, y = coords()
    lamps = [(xx, 7.5, -40.5) for xx in np.arange(-140, 160, 16.0)]
    lamps += [(52 + sx * 5.7, 12.5, zz) for sx in (-1, 1) for zz in np.arange(-40, 6, 9.0)]
    for p in lamps:
        sx, sy, sz = cam.project(np.array([p]))
        if not (0 < sx[0] < W and 0 < sy[0] < H):
            continue
        rad = max(1.2, 200 / sz[0])
        bx_, by_, _ = cam.project(np.array([[p[0], p[1] - 4.2, p[2]]]))
        b.line([(sx[0], sy[0]), (bx_[0], by_[0])], max(1, rad * 0.4), rgb("#202028"), 1)
        b.ellipse(sx[0], sy[0], rad, rad, rgb("#fff0c8"), 1)
        glow += np.exp(-((x - sx[0]) ** 2 + (y - sy[0]) ** 2) / (2 * (rad * 5) ** 2))
        ry_ = 2 * raum.horizon_row(cam) - sy[0]
        glow += 0.5 * np.exp(-((x - sx[0]) / (rad * 2.5)) ** 2 - ((y - ry_) / (rad * 14)) ** 2)
    cv.apply(b)
    cv.glow(np.clip(glow, 0, 1.5) * 0.35, "#ffb060")
    # The red light on top of the antenna.
    tx, ty, _ = cam.project(np.array([[40.0, 349.0, -430.0]]))
    cv.glow(np.exp(-((x - tx[0]) ** 2 + (y - ty[0]) ** 2) / 18.0) * 1.2, "#ff3020")
    keep = np.clip(glow * 2, 0, 1)
    return painterly(cv.img, seed, keep=keep * 0.5)

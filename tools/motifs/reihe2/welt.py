"""Landscape pieces for series 2: fractal lines, clouds lit by a short
light march, stars, conifers, flowers, rock faces and water mirrors."""
import numpy as np

from motifkit import W, H, Batch, coords, lerp, ramp, rgb, sample, smoothstep
from motifkit import noise


def line1d(seed, scale, octaves=5, n=W, gain=0.55, start=0.0):
    """A fractal line of n values, about -0.5..0.5 (horizons, ridges)."""
    x = np.arange(n, dtype=np.float32) + start
    total = np.zeros(n, np.float32)
    amp, norm, f = 1.0, 0.0, 1.0 / scale
    for o in range(octaves):
        total += amp * (noise.value(seed * 31 + o, x * f + 7.7 * o, np.full(n, 2.5 + o, np.float32)) - 0.5)
        norm += amp
        amp *= gain
        f *= 2.03
    return total / norm


def under(line, soft=1.0):
    """Mask below a per-column y line."""
    _, y = coords()
    return np.clip((y - line[None, :]) / soft + 0.5, 0, 1).astype(np.float32)


def cloud_density(seed, scale, cover, stretch=2.0, x=None, y=None, warp=0.35):
    """Cloud density 0..1: fractal billows, flattened vertically."""
    if x is None:
        x, y = coords()
    wx, wy = noise.warp_coords(seed + 3, scale * warp, scale * 0.8, x, y * stretch)
    d = noise.fbm(seed, scale, 6, x=wx, y=wy)
    return smoothstep(1 - cover, 1 - cover + 0.3, d)


def clouds(img, seed, dens_fn, sun, lit, shade, steps=4, step=9.0, absorb=1.6, alpha=0.95,
           rim=None):
    """Lay clouds over img. dens_fn(x, y) -> density; the brightness of a
    cloud comes from how much cloud lies between it and the sun (sun: a
    screen direction (dx, dy) towards the light)."""
    x, y = coords()
    d0 = dens_fn(x, y)
    sx, sy = sun
    n = np.hypot(sx, sy)
    sx, sy = sx / n, sy / n
    od = np.zeros_like(d0)
    for k in range(1, steps + 1):
        od += dens_fn(x + sx * step * k, y + sy * step * k)
    light_ = np.exp(-absorb * od / steps)
    col = lerp(rgb(shade), rgb(lit), light_)
    if rim is not None:
        # Thin cloud edges glow against the light.
        col = col + rgb(rim) * (np.clip(1 - d0 * 2.2, 0, 1) * light_)[..., None] * 0.5
    return lerp(img, col, np.clip(d0 * alpha, 0, 1))


def day_sky(seed, stops=None, horizon=500.0, cover=0.5, scale=180, sun=(1.0, -0.4),
            where=None, cirrus=0.35):
    """A daytime sky: graded blue, high veils of cirrus everywhere (no plain
    stretch of sky) and cumulus lit by a short light march.
    where(x, y) -> 0..1 weights the cumulus by place."""
    x, y = coords()
    stops = stops or [(0, "#2a5a9c"), (0.45, "#5a8cc4"), (1, "#b8d0e6")]
    img = ramp(np.clip(y / horizon + (noise.fbm(seed, 400, 3) - 0.5) * 0.1, 0, 1), stops)
    cir = noise.fbm(seed + 4, 60, 5, x=x * 0.35 + y * 0.5, y=y * 2.5)
    img = lerp(img, rgb("#e2ebf5"), smoothstep(0.5, 0.85, cir) * cirrus)
    # Flecks of small high cloud and a light mottling everywhere, so that
    # every piece of sky differs from its neighbours.
    alto = smoothstep(0.62, 0.85, noise.fbm(seed + 6, 34, 4, x=x, y=y * 1.7))
    img = lerp(img, rgb("#eef3f8"), alto * 0.16)
    img = img * (0.9 + 0.2 * noise.fbm(seed + 5, 30, 4))[..., None]

    def dens(xx, yy):
        d = cloud_density(seed + 2, scale, cover, 2.2, xx, yy)
        return d if where is None else d * where(xx, yy)

    return clouds(img, seed, dens, sun, "#ffffff", "#8090b0", steps=4, step=10, absorb=2.0,
                  rim="#fff8e8")


def stars(seed, mask, n, bright=(0.5, 1.0), size=(0.6, 1.8), tint=None):
    """Batch of stars in a mask (a few large ones with a halo)."""
    from motifkit.paint import scatter
    r = np.random.default_rng(seed)
    xs, ys = scatter(seed, mask, n)
    b = Batch()
    cols = tint or ["#ffffff", "#fff2d8", "#dfe8ff", "#ffe0c8"]
    pal = np.stack([rgb(c) for c in cols])
    for i in range(len(xs)):
        s = size[0] + (size[1] - size[0]) * r.random() ** 3
        c = pal[r.integers(len(pal))]
        a = bright[0] + (bright[1] - bright[0]) * r.random()
        if s > size[1] * 0.7:
            b.ellipse(xs[i], ys[i], s * 3.5, s * 3.5, c, a * 0.15)
        b.ellipse(xs[i], ys[i], s, s, c, a)
    return b


def conifer(b, x, y, height, colour, rng, light=(-1, 0), width=0.3, snow=None):
    """One fir tree standing at (x, y) into batch b: a trunk and drooping
    branch tiers with gaps between them, dark inside and lighter at the
    tips on the side of the light."""
    c = rgb(colour)
    b.line([(x, y), (x, y - height)], max(1.0, height * 0.022), c * 0.4 + rgb("#1a120a") * 0.3, 1.0)
    tiers = max(4, int(height / 8))
    lx = -1 if light[0] < 0 else 1
    lw = max(0.8, height * 0.011)
    for k in range(tiers):
        t = (k + 0.6) / tiers           # 0 at the top
        yy = y - height * (1 - t * 0.92) + rng.normal(0, height * 0.006)
        reach = height * width * (0.06 + 0.94 * t ** 0.85) * (0.8 + 0.4 * rng.random())
        for side in (-1, 1):
            for j in range(3):
                ln = reach * (0.55 + 0.45 * rng.random()) * (1.0 - 0.2 * j)
                droop = ln * (0.3 + 0.3 * rng.random())
                y0 = yy + j * height * 0.012
                x1, y1 = x + side * ln, y0 + droop
                xm, ym = x + side * ln * 0.5, y0 + droop * 0.15
                tone = 0.55 + 0.3 * rng.random() + 0.35 * (side == lx)
                cc = np.minimum(c * tone, 1)
                b.line([(x, y0), (xm, ym), (x1, y1)], lw * 1.3, cc * 0.7, 1.0)
                # Tufts of needles hanging along the branch, lighter outward.
                for q in np.linspace(0.3, 1.0, 5):
                    px, py = x + side * ln * q, y0 + droop * q ** 1.6
                    tq = np.minimum(cc * (0.85 + 0.45 * q), 1)
                    b.line([(px - side * ln * 0.08, py - ln * 0.04), (px + side * ln * 0.04, py + ln * 0.22)],
                           lw * 1.1, tq, 0.95)
                if snow is not None and rng.random() < 0.35:
                    b.line([(x, y0 - lw), (xm, ym - lw), (x1, y1 - lw)], lw * 1.2,
                           rgb(snow) * (0.85 + 0.15 * rng.random()), 0.85)


def forest(seed, line, depth_near, depth_far, count, colours, h_near, h_far, light=(-1, 0),
           snow=None, x_range=(0, W)):
    """Batch of fir trees standing on a per-column ground line, far ones
    first; y runs from depth_far (small trees) to depth_near (big trees)
    below the line."""
    r = np.random.default_rng(seed)
    b = Batch()
    pal = [rgb(c) for c in colours]
    xs = r.uniform(x_range[0], x_range[1], count)
    ts = r.random(count) ** 1.4
    order = np.argsort(ts)
    for i in order:
        t = ts[i]
        xi = int(np.clip(xs[i], 0, W - 1))
        y = line[xi] + depth_far + (depth_near - depth_far) * t
        hh = (h_far + (h_near - h_far) * t) * (0.7 + 0.6 * r.random())
        conifer(b, xs[i], y, hh, pal[r.integers(len(pal))] * (0.8 + 0.4 * t), r, light, snow=snow)
    return b


def flowers(seed, mask, n, colours, size=(2, 6), y_far=None, y_near=None):
    """Batch of flower dabs; bigger towards y_near."""
    from motifkit.paint import scatter
    r = np.random.default_rng(seed)
    xs, ys = scatter(seed + 5, mask, n)
    pal = np.stack([rgb(c) for c in colours])
    b = Batch()
    for i in np.argsort(ys):
        t = 1.0 if y_far is None else np.clip((ys[i] - y_far) / (y_near - y_far), 0, 1)
        s = (size[0] + (size[1] - size[0]) * t) * (0.6 + 0.8 * r.random())
        c = pal[r.integers(len(pal))] * (0.85 + 0.3 * r.random())
        b.ellipse(xs[i], ys[i], s, s * 0.8, c, 0.9)
        b.ellipse(xs[i] - s * 0.25, ys[i] - s * 0.25, s * 0.4, s * 0.35, np.minimum(c * 1.3 + 0.1, 1), 0.8)
    return b


def grass_strokes(seed, mask, n, y_far, y_near, colours, len_far=5, len_near=30, w_far=1.0,
                  w_near=3.0, lean=0.0, alpha=0.75):
    """Batch of grass blades growing in perspective."""
    from motifkit.paint import scatter
    r = np.random.default_rng(seed)
    xs, ys = scatter(seed + 1, mask, n)
    pal = np.stack([rgb(c) for c in colours])
    b = Batch()
    for i in np.argsort(ys):
        t = np.clip((ys[i] - y_far) / max(y_near - y_far, 1), 0, 1)
        ln = (len_far + (len_near - len_far) * t) * (0.6 + 0.8 * r.random())
        a = -np.pi / 2 + lean + r.normal(0, 0.3)
        bend = r.normal(0, 0.3)
        xm, ym = xs[i] + np.cos(a) * ln * 0.5, ys[i] + np.sin(a) * ln * 0.5
        x1, y1 = xm + np.cos(a + bend) * ln * 0.5, ym + np.sin(a + bend) * ln * 0.5
        c = pal[r.integers(len(pal))] * (0.8 + 0.4 * r.random())
        b.line([(xs[i], ys[i]), (xm, ym), (x1, y1)], (w_far + (w_near - w_far) * t) * (0.7 + 0.6 * r.random()),
               c, alpha)
    return b


def rock_face(seed, x, y, fall, layer=30.0, strata=0.1, block=2.2):
    """Detail of a layered rock face: a normal offset field (h, w, 3), the
    cracks (0..1) and the gullies running down the fall line (0..1).
    fall: screen angle of the downhill direction; layer: thickness of the
    rock beds in pixels; strata: their tilt; block: block length / layer."""
    c, s = np.cos(fall), np.sin(fall)
    u = x * s - y * c
    v = x * c + y * s
    ca, sa = np.cos(strata), np.sin(strata)
    su = x * ca + y * sa
    sv = -x * sa + y * ca
    sv = sv + (noise.fbm(seed, layer * 5, 5, x=x, y=y) - 0.5) * layer * 4.0
    k = sv / layer
    li = np.floor(k)
    fr = k - li
    lrand = ((np.sin(li * 12.9898 + seed) * 43758.5453) % 1.0) % 1.0
    thick = 0.6 + 0.8 * lrand
    # Blocks along each bed, offset from bed to bed.
    bl = layer * block * thick
    su2 = su + (noise.fbm(seed + 1, layer * 3, 3, x=x, y=y) - 0.5) * layer
    bk = su2 / bl + lrand * 7.0
    bi = np.floor(bk)
    bf = bk - bi
    brand = ((np.sin(bi * 78.233 + li * 12.9898 + seed * 0.7) * 43758.5453) % 1.0) % 1.0
    # Top of each bed: a ledge facing up; below it the riser, leaning out.
    ledge = smoothstep(0.0, 0.18, fr) * (1 - smoothstep(0.18, 0.32, fr))
    ledge = ledge * smoothstep(0.35, 0.65, noise.fbm(seed + 4, layer * 2.5, 3, x=x, y=y))
    riser = smoothstep(0.3, 1.0, fr)
    off = np.zeros(x.shape + (3,), np.float32)
    off[..., 1] = -0.9 * ledge + 0.35 * riser
    off[..., 0] = (brand - 0.5) * 0.7 + (bf - 0.5) * 0.25
    off[..., 2] = 0.15 * (brand - 0.5)
    # Broken slabs across the beds keep them from looking ruled.
    f1, f2, cid = noise.worley(seed + 5, layer * 1.6, x * 0.8, y * 1.3)
    off[..., 0] += (((cid * 37.1) % 1.0) - 0.5) * 0.5
    off[..., 1] += (((cid * 53.7) % 1.0) - 0.5) * 0.4
    crack = np.maximum(np.exp(-(np.minimum(bf, 1 - bf) * bl / 1.6) ** 2) * (brand > 0.25),
                       np.exp(-(np.minimum(fr, 1 - fr) * layer * thick / 1.3) ** 2) * 0.8)
    gully = noise.fbm(seed + 3, 55, 4, x=u, y=v * 0.12)
    gu = np.gradient(gully, axis=1)
    gv = np.gradient(gully, axis=0)
    off[..., 0] -= gu * 70
    off[..., 1] -= gv * 70
    return off, np.clip(crack, 0, 1).astype(np.float32), gully.astype(np.float32)


def shade_rock(seed, x, y, base_n, fall, layer, lit_ramp, dark_ramp, snow_bias, light,
               strata=0.1, snow_lit="#fdf9f0", snow_dark="#6f86b0"):
    """Colour of a rock face lit from light (a screen-space direction with z
    towards the viewer): beds, blocks, gullies and streaks of snow.
    base_n: the face's normal (h, w, 3) or (3,). Returns (colour, lambert, snow)."""
    off, crack, gully = rock_face(seed, x, y, fall, layer, strata)
    n = base_n + off
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    lv = np.asarray(light, np.float64)
    lam = np.clip(n @ (lv / np.linalg.norm(lv)), 0, 1)
    tone = noise.fbm(seed + 5, 80, 4)
    rock = lerp(ramp(tone, dark_ramp), ramp(tone, lit_ramp), np.clip(lam * 1.4 - 0.15, 0, 1))
    rock = rock * (1 - 0.4 * crack)[..., None] * (0.85 + 0.3 * noise.fbm(seed + 7, 12, 3))[..., None]
    # Snow lies on facets that face up and fills the gullies.
    up = np.clip(-n[..., 1] * 1.6, 0, 1)
    # Streaks of snow down the couloirs, thin and long.
    c, s_ = np.cos(fall), np.sin(fall)
    streak = noise.fbm(seed + 8, 30, 4, x=x * s_ - y * c, y=(x * c + y * s_) * 0.07)
    snowy = gully * 0.55 + up * 0.4 + streak * 0.35 + snow_bias + (noise.fbm(seed + 6, 22, 4) - 0.5) * 0.3
    snow = smoothstep(0.8, 0.9, snowy) * (1 - crack * 0.6)
    snow_l = rgb(snow_lit) * np.clip(0.6 + 0.5 * lam, 0, 1.1)[..., None]
    snow_col = lerp(rgb(snow_dark) * (0.85 + 0.3 * tone)[..., None], snow_l,
                    np.clip(lam * 1.6 - 0.2, 0, 1))
    return lerp(rock, snow_col, snow).astype(np.float32), lam, snow


def range_normals(seed, peaks, x, y, spread=0.62):
    """Screen-space face normals of a mountain range: every peak (apex x,
    apex y, lean of its ridge per pixel down) sends a ridge down; left of
    the nearest ridge the face turns left, right of it right."""
    best = np.full(x.shape, 1e9, np.float32)
    side = np.zeros(x.shape, np.float32)
    rnd = np.random.default_rng(seed)
    turn = np.zeros(x.shape, np.float32)
    for i, (ax, ay, lean) in enumerate(peaks):
        rx = ax + (y - ay) * lean + (noise.fbm(seed + i, 40, 4, x=x * 0.1, y=y) - 0.5) * 20
        d = np.abs(x - rx) + np.where(y < ay, 1e6, 0)
        closer = d < best
        best = np.where(closer, d, best)
        side = np.where(closer, np.tanh((x - rx) / 2.0), side)
        turn = np.where(closer, rnd.uniform(-0.15, 0.15), turn)
    n = np.stack([side * spread + turn, np.full(x.shape, -0.2, np.float32),
                  np.full(x.shape, 0.75, np.float32)], -1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True), best


def relief_normals(h, strength):
    gy, gx = np.gradient(h)
    n = np.stack([-gx * strength, -gy * strength, np.ones_like(h)], -1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def mirror(img, y0, seed, ripple=4.0, strength=1.0, darken=0.8, tint="#2a4a66", tint_amt=0.25,
           y1=H, stretch=1.0):
    """Water below y0 mirroring what is above it, broken by ripples that
    grow towards the viewer. Returns the water picture (use it below y0)."""
    x, y = coords()
    t = np.clip((y - y0) / max(y1 - y0, 1), 0, 1)
    dy = y - y0
    amp = ripple * (0.25 + 2.0 * t) * strength
    wav = noise.fbm(seed, 24, 4, x=x * 0.3, y=y * 2.4 / (0.3 + t)) - 0.5
    wav2 = noise.fbm(seed + 1, 50, 3, x=x * 0.15, y=y * 1.2 / (0.3 + t)) - 0.5
    rx = x + wav2 * amp * 3
    ry = np.clip(y0 - dy * stretch + wav * amp * 2.5, 0, y0 - 1)
    refl = sample(img, rx, ry) * darken
    out = lerp(refl, rgb(tint), tint_amt + 0.15 * t)
    # Light and dark sides of the wavelets.
    out = out * (1 + wav[..., None] * 0.35 * (0.4 + t[..., None]))
    return out.astype(np.float32)


def leaf_dabs(img, seed, mask, n, size=(2.0, 5.0), jitter=0.22, alpha=0.9):
    """Batch of small leaf dabs inside a mask, each coloured from the
    picture where it sits: foliage texture over shaded crowns."""
    from motifkit.paint import scatter
    r = np.random.default_rng(seed)
    xs, ys = scatter(seed + 1, mask, n)
    if len(xs) == 0:
        return Batch()
    col = sample(img, xs, ys)
    col = col * (1 + jitter * r.standard_normal(len(xs)))[:, None] + r.standard_normal((len(xs), 3)) * 0.02
    b = Batch()
    for i in range(len(xs)):
        s = size[0] + (size[1] - size[0]) * r.random()
        a = r.random() * np.pi
        dx, dy = np.cos(a) * s, np.sin(a) * s * 0.6
        b.line([(xs[i] - dx, ys[i] - dy), (xs[i] + dx, ys[i] + dy)], s * 0.9, np.clip(col[i], 0, 1), alpha)
    return b


def figures(cam, spots, rng, coats, height=1.75):
    """Batch of small people standing at world spots (x, z), far ones first."""
    b = Batch()
    for wx, wz in sorted(spots, key=lambda p: p[1]):
        sx, sy, sz = cam.project(np.array([[wx, 0, wz]]))
        x, y = sx[0], sy[0]
        hgt = height * (cam.h / 2) / (sz[0] * cam.tan)
        if not (-hgt < x < cam.w + hgt):
            continue
        coat = rgb(coats[rng.integers(len(coats))])
        b.polygon([(x - hgt * 0.13, y - hgt * 0.45), (x + hgt * 0.13, y - hgt * 0.45),
                   (x + hgt * 0.1, y - hgt * 0.82), (x - hgt * 0.1, y - hgt * 0.82)], coat, 1)
        for dx in (-0.05, 0.05):
            b.line([(x + hgt * dx, y - hgt * 0.46), (x + hgt * dx * 1.2, y)], hgt * 0.07, rgb("#2a2a30"), 1)
        b.ellipse(x, y - hgt * 0.9, hgt * 0.07, hgt * 0.085, rgb("#e0b090"), 1)
        b.ellipse(x, y, hgt * 0.22, hgt * 0.04, rgb("#000000"), 0.25)
    return b


def far_hills(cv, seed, layers, scale=150.0, dabs=5000):
    """Two bands of hills on the horizon behind a scene, the far one hazy
    and plain, the near one wooded. layers: [(base y, amplitude, colour,
    colour), ...] from far to near."""
    for k, (base, amp, c0, c1) in enumerate(layers):
        line = base + line1d(seed + 3 + k, scale, 5) * amp * 2
        m = under(line, 1.5)
        cv.paint(m, ramp(noise.fbm(seed + 5 + k, 40, 5), [(0, c0), (1, c1)]))
        if k == len(layers) - 1:
            cv.apply(leaf_dabs(cv.img, seed + 7, m, dabs, size=(2, 4)))

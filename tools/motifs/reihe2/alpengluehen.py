"""A mountain range glowing red at dusk: snowy peaks catch the last sun
above the rising shadow of the earth, the valley below is already blue,
a moon over the range, lit windows of a village among the firs."""
import numpy as np

from motifkit import W, Batch, Canvas, blur, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes
from . import welt
from .matterhorn import interp_line

SEED = 2002

# The sun has just gone down behind the viewer, a little to the right.
LIGHT = np.array([0.5, -0.22, 0.84])


def sky(seed):
    x, y = coords()
    t = y / 430.0
    img = ramp(np.clip(t + (noise.fbm(seed, 380, 3) - 0.5) * 0.08, 0, 1.2),
               [(0, "#141a3e"), (0.3, "#2c2f66"), (0.55, "#5b4c8a"), (0.75, "#b47898"),
                (0.9, "#e09a9c"), (1.05, "#9c8cb4"), (1.2, "#7a78a6")])
    img = img * (0.95 + 0.1 * noise.fbm(seed + 1, 25, 4))[..., None]
    # Brighter towards the right, where the sun went down.
    img = img * (0.85 + 0.3 * x / W)[..., None]
    st = smoothstep(260, 40, y)
    cv = Canvas(img)
    cv.apply(welt.stars(seed + 2, st, 140, bright=(0.25, 0.8), size=(0.5, 1.5)))
    img = cv.img

    def dens(xx, yy):
        # Rows of small fleecy clouds high up, thinning towards the range.
        d = welt.cloud_density(seed + 3, 90, 0.5, 3.2, xx, yy, warp=0.5)
        band = (0.45 + 0.55 * smoothstep(20, 110, yy)) * smoothstep(330, 200, yy)
        return d * band * (0.5 + 0.6 * noise.fbm(seed + 4, 300, 3, x=xx, y=yy))

    # Seen from below, their undersides still hold the sunset.
    img = welt.clouds(img, seed, dens, (0.2, 1.0), "#ffb08a", "#6a4a7e", steps=3, step=7,
                      absorb=1.8, rim="#ffd0a0")
    # The moon, low over the left part of the range.
    mx, my, mr = 250, 150, 30
    d = shapes.circle(mx, my, mr)
    glow = np.exp(-np.maximum(d, 0) / 60) * 0.35
    img = img + glow[..., None] * rgb("#c8c4e8")
    disc = shapes.coverage(d, 1.2)
    maria = noise.fbm(seed + 5, 14, 4, x=x, y=y)
    moon = rgb("#f4efe0") * (0.86 + 0.14 * smoothstep(0.55, 0.3, maria))[..., None]
    img = lerp(img, moon, disc)
    return img


def range_(seed):
    """The far range: mask and colour."""
    x, y = coords()
    pts = [(0, 330), (60, 300), (130, 262), (190, 286), (260, 250), (330, 215), (380, 240),
           (450, 290), (520, 250), (590, 205), (650, 168), (700, 150), (745, 172), (800, 215),
           (850, 245), (910, 222), (960, 196), (1010, 226), (1080, 270), (1140, 258), (1200, 280)]
    # Stretch the range upwards so that it fills the upper half.
    pts = [(px, 70 + (py - 150) * 1.25) for px, py in pts]
    top = interp_line(pts, seed + 10, 10, 50) + welt.line1d(seed + 11, 8, 3) * 4
    mask = welt.under(top, 1.2)
    peaks = [(130, 210, -0.35), (330, 151, 0.25), (590, 139, -0.2), (700, 70, 0.1),
             (960, 128, -0.15), (1140, 205, 0.3)]
    n, _ = welt.range_normals(seed + 12, peaks, x, y)
    lit_r = [(0, "#8c3428"), (0.5, "#c0563a"), (1, "#e48058")]
    dark_r = [(0, "#221c38"), (0.5, "#352c50"), (1, "#4a3e66")]
    fall = np.where(n[..., 0] > 0, 1.0, 2.15)
    hgt = np.clip(1 - (y - 70) / 380, 0, 1)
    col, lam, snow = welt.shade_rock(seed + 13, x, y, n, fall, 17, lit_r, dark_r,
                                     0.12 + 0.15 * hgt, LIGHT, snow_lit="#ffd2b8", snow_dark="#6e6a9e")
    # Only the upper slopes still see the sun: below the earth's shadow the
    # whole range turns blue.
    glow_line = 360 + (noise.fbm(seed + 14, 120, 3) - 0.5) * 50 - (x - 600) * 0.04
    sunlit = smoothstep(glow_line + 25, glow_line - 25, y)
    shade_col = lerp(col, rgb("#4a4a80") * (0.6 + 0.6 * luminance(col))[..., None], 0.7)
    col = lerp(shade_col, col * 1.08, sunlit)
    # Pink crests.
    d_top = y - top[None, :]
    col = lerp(col, rgb("#ffd8c8"), np.exp(-(d_top / 3) ** 2) * 0.5 * (d_top > 0) * sunlit)
    return mask, col.astype(np.float32), top


def luminance(img):
    return img[..., 0] * 0.299 + img[..., 1] * 0.587 + img[..., 2] * 0.114


def valley(cv, seed):
    x, y = coords()
    r = np.random.default_rng(seed)
    # Wooded ridges in the evening shadow, one in front of the other.
    ridges = [([(0, 455), (200, 432), (420, 470), (640, 452), (860, 480), (1060, 460), (1200, 470)],
               "#2a2c52", "#3e4270", 0.35),
              ([(0, 545), (180, 512), (360, 530), (600, 560), (820, 530), (1000, 505), (1200, 525)],
               "#1f2444", "#2e3458", 0.3),
              ([(0, 640), (240, 610), (480, 650), (760, 630), (980, 600), (1200, 620)],
               "#182038", "#26304c", 0.6)]
    for k, (pts, c0, c1, snowy) in enumerate(ridges):
        line = interp_line(pts, seed + 20 + k, 12, 60)
        m = welt.under(line, 1.5)
        f = noise.fbm(seed + 30 + k, 40, 4)
        ground = ramp(f, [(0, c0), (1, c1)])
        # Snowy clearings on the slopes.
        sn = smoothstep(0.62, 0.72, noise.fbm(seed + 40 + k, 70, 4, x=x, y=y * 2))
        ground = lerp(ground, rgb("#8a90c0") * (0.8 + 0.3 * f)[..., None], sn * snowy)
        cv.paint(m, ground)
        cv.apply(welt.forest(seed + 50 + k, line, 26 + 30 * k, 2, 500 + 250 * k,
                             [c0, c1, "#2a3460", "#3a4470"], 12 + 22 * k, 6 + 6 * k,
                             light=(1, 0), snow="#6c72a4"))
        # Evening mist lying in the hollow behind each ridge.
        fog = np.exp(-((y - line[None, :] + 8) / 16) ** 2) \
            * smoothstep(0.35, 0.75, noise.fbm(seed + 70 + k, 90, 4, x=x, y=y * 3))
        cv.paint(fog, rgb("#9a94c4"), 0.55 - 0.12 * k)
    # A village in the valley: a few roofs and warm lit windows.
    b = Batch()
    for i in range(26):
        hx = 380 + r.random() * 520
        hy = 655 + r.random() * 40
        s = 8 + r.random() * 8
        b.polygon([(hx - s, hy), (hx + s, hy), (hx + s, hy - s * 0.9), (hx - s, hy - s * 0.9)],
                  rgb("#3a3048") * (0.8 + 0.4 * r.random()), 1)
        b.polygon([(hx - s * 1.2, hy - s * 0.85), (hx + s * 1.2, hy - s * 0.85), (hx, hy - s * 1.7)],
                  rgb("#b4b8dc") * (0.8 + 0.2 * r.random()), 1)
        for j in range(r.integers(1, 3)):
            wx = hx - s * 0.6 + r.random() * s * 1.0
            b.polygon([(wx, hy - s * 0.3), (wx + s * 0.3, hy - s * 0.3), (wx + s * 0.3, hy - s * 0.6),
                       (wx, hy - s * 0.6)], rgb("#ffc060") * (0.85 + 0.3 * r.random()), 1)
    cv.apply(b)
    cv.glow(blur(smoothstep(0.9, 1.2, cv.img[..., 0] + cv.img[..., 1] - cv.img[..., 2]) * (y > 600), 6) * 0.5,
            "#ffb060")


def foreground(cv, seed):
    """A snowy meadow in blue dusk, a fence, big firs at the sides."""
    x, y = coords()
    r = np.random.default_rng(seed)
    line = interp_line([(0, 720), (300, 700), (600, 735), (900, 715), (1200, 690)], seed + 60, 10, 80)
    m = welt.under(line, 1.5)
    t = np.clip((y - 700) / 200, 0, 1)
    drift = noise.fbm(seed + 61, 50, 5, x=x, y=y * 3)
    snow = ramp(drift, [(0, "#5c6298"), (0.5, "#8088bc"), (1, "#b4b4dc")])
    # The glow of the sky on the snow, strongest far away.
    snow = lerp(snow, rgb("#d8a0b4"), (1 - t) * 0.25 * drift)
    snow = snow * (0.9 + 0.2 * noise.fbm(seed + 62, 6, 2))[..., None]
    cv.paint(m, snow)
    # Sparkles in the snow near the viewer.
    cv.apply(welt.stars(seed + 63, m * t, 600, bright=(0.2, 0.6), size=(0.5, 1.2),
                        tint=["#e8e8ff", "#ffe0f0"]))
    # Tufts of dry grass poking through.
    cv.apply(welt.grass_strokes(seed + 64, m * smoothstep(740, 820, y), 1400, 720, 900,
                                ["#6a5a60", "#8a7a74", "#4a4258"], len_far=4, len_near=22,
                                w_far=1, w_near=2.2))
    # A wooden fence running into the picture.
    b = Batch()
    for i in range(14):
        k = i / 13
        px = 90 + k * 560 + k * k * 80
        py = 860 - k * 130
        hgt = 120 * (1 - k * 0.75)
        wdt = 9 * (1 - k * 0.7)
        b.line([(px, py), (px + r.normal(0, 2), py - hgt)], wdt, rgb("#2e2634") * (0.9 + 0.2 * r.random()), 1)
        b.line([(px - wdt * 0.3, py), (px - wdt * 0.3, py - hgt)], wdt * 0.3, rgb("#6a5a70"), 0.8)
        b.line([(px - wdt * 0.5, py - hgt * 0.98), (px + wdt * 0.5, py - hgt * 1.02)], wdt * 0.5, rgb("#c0c0e4"), 0.9)
    for j, fy in enumerate((0.35, 0.7)):
        pts = []
        for i in range(14):
            k = i / 13
            pts.append((90 + k * 560 + k * k * 80, 860 - k * 130 - 120 * (1 - k * 0.75) * fy))
        b.line(pts, 5, rgb("#3a3040"), 1)
        b.line([(px_, py_ - 2) for px_, py_ in pts], 2, rgb("#a8a8d4"), 0.8)
    cv.apply(b)
    b = Batch()
    for (tx, ty, th) in [(50, 910, 470), (150, 860, 280), (1130, 905, 430), (1040, 845, 240),
                         (960, 800, 140)]:
        welt.conifer(b, tx, ty, th, "#2a3862", r, light=(1, 0), width=0.3, snow="#7c82b4")
    cv.apply(b)


def render(seed):
    x, y = coords()
    cv = Canvas(sky(seed))
    mask, col, top = range_(seed)
    cv.paint(mask, col)
    valley(cv, seed)
    foreground(cv, seed)
    return painterly(cv.img, seed)

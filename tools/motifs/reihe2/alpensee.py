"""A mountain lake below snowy peaks: a turquoise lake mirrors a glaciated
massif and its wooded slopes; a rowing boat, a stony shore with larches
and alpine flowers in front."""
import numpy as np

from motifkit import Batch, Canvas, coords, lerp, ramp, rgb, smoothstep, painterly
from motifkit import noise, shapes
from . import welt
from .matterhorn import interp_line

SEED = 2003

LIGHT = np.array([0.55, -0.5, 0.66])   # late morning sun from the right
SHORE = 500                            # the far shore line of the lake


def sky(seed):
    x, y = coords()
    img = ramp(np.clip(y / 420 + (noise.fbm(seed, 400, 3) - 0.5) * 0.1, 0, 1),
               [(0, "#2a62a8"), (0.45, "#5a90c8"), (1, "#b8d2e8")])
    img = img * (0.95 + 0.1 * noise.fbm(seed + 1, 40, 4))[..., None]

    def dens(xx, yy):
        d = welt.cloud_density(seed + 2, 200, 0.5, 2.0, xx, yy)
        return d * (0.55 + 0.45 * smoothstep(300, 60, yy))

    img = welt.clouds(img, seed, dens, (0.9, -0.5), "#ffffff", "#8494b4", steps=4, step=11,
                      absorb=2.0, rim="#fffbe8")
    return img


def massif(seed):
    x, y = coords()
    pts = [(0, 300), (80, 262), (170, 230), (240, 180), (300, 150), (350, 168), (420, 210),
           (480, 190), (560, 130), (620, 96), (680, 112), (740, 150), (820, 205), (880, 190),
           (950, 160), (1010, 178), (1080, 230), (1150, 262), (1200, 280)]
    top = interp_line(pts, seed + 10, 8, 50) + welt.line1d(seed + 11, 8, 3) * 3
    mask = welt.under(top, 1.2)
    peaks = [(170, 230, -0.3), (300, 150, 0.2), (620, 96, -0.1), (950, 160, 0.15), (1150, 262, 0.4)]
    n, _ = welt.range_normals(seed + 12, peaks, x, y, spread=0.55)
    fall = np.where(n[..., 0] > 0, 1.0, 2.15)
    hgt = np.clip(1 - (y - 96) / 330, 0, 1)
    col, lam, snow = welt.shade_rock(seed + 13, x, y, n, fall, 15,
                                     [(0, "#6a6458"), (0.5, "#958c7c"), (1, "#c4b8a0")],
                                     [(0, "#2e3848"), (0.5, "#42506a"), (1, "#5a6a88")],
                                     0.25 + 0.3 * hgt, LIGHT, snow_lit="#fbfcff", snow_dark="#8aa0c4")
    # Glacier filling the high cirque between the two main peaks.
    gl = smoothstep(60, 20, np.hypot((x - 460) / 1.8, y - 300)) * (y > top[None, :] + 20)
    cre = noise.ridged(seed + 14, 24, 3, x=x * 0.4, y=y * 1.6)
    ice = rgb("#e8f0f8") * (0.85 + 0.15 * noise.fbm(seed + 15, 30, 3))[..., None]
    ice = lerp(ice, rgb("#7890b4"), smoothstep(0.75, 0.95, cre) * 0.6)
    col = lerp(col, ice, gl)
    col = lerp(col, rgb("#b4c8e0"), np.clip((y - 200) / 600, 0, 0.35))
    return mask, col.astype(np.float32)


def slopes(cv, seed):
    """Wooded slopes down to the far shore."""
    x, y = coords()
    for k, (pts, c0, c1) in enumerate([
            ([(0, 390), (160, 360), (330, 400), (520, 380), (700, 420), (900, 380), (1060, 360), (1200, 390)],
             "#3a5a48", "#5a7a5a"),
            ([(0, 440), (240, 420), (460, 455), (720, 445), (980, 425), (1200, 440)], "#2a4a34", "#4a6a40")]):
        line = interp_line(pts, seed + 20 + k, 10, 70)
        m = welt.under(line, 1.5)
        ground = ramp(noise.fbm(seed + 22 + k, 50, 4), [(0, c0), (1, c1)])
        # Scree fans and grassy clearings.
        scree = smoothstep(0.66, 0.76, noise.fbm(seed + 24 + k, 60, 4, x=x, y=y * 0.5))
        ground = lerp(ground, rgb("#8a8a80") * (0.8 + 0.3 * noise.fbm(seed + 26, 6, 2))[..., None], scree * 0.8)
        ground = lerp(ground, rgb("#b4c8d8"), 0.18 - 0.08 * k)
        cv.paint(m, ground)
        cv.apply(welt.forest(seed + 30 + k, line, 50 + 40 * k, 4, 700 + 400 * k,
                             ["#1e3a2a", "#2c4c30", "#3a5c36", "#243e2c"], 14 + 16 * k, 7 + 5 * k,
                             light=(1, 0)))
    # A pale band of shingle along the far shore.
    shore = SHORE + welt.line1d(seed + 28, 80, 4) * 8
    band = smoothstep(shore[None, :] - 10, shore[None, :] - 4, y)
    cv.paint(band * (y < SHORE + 12), ramp(noise.fbm(seed + 29, 8, 3), [(0, "#8a8476"), (1, "#d0c8b4")]))


def lake(cv, seed):
    x, y = coords()
    above = cv.img.copy()
    water = welt.mirror(above, SHORE, seed + 40, ripple=2.5, darken=0.85, tint="#1f7a86", tint_amt=0.35)
    # Turquoise from glacial silt, deeper blue far from the shore.
    t = np.clip((y - SHORE) / 300, 0, 1)
    water = lerp(water, rgb("#2a8a90"), 0.12 + 0.15 * t)
    # Bright bands of wind on the water.
    wind = smoothstep(0.6, 0.8, noise.fbm(seed + 41, 120, 4, x=x * 0.3, y=y * 2.2))
    water = lerp(water, rgb("#a8d4dc"), wind * 0.25)
    cv.paint((y >= SHORE).astype(np.float32), water)
    # A rowing boat seen a little from above, with its reflection.
    b = Batch()
    bx, by = 380, 600
    # Outline of the gunwale (top edge) and the waterline below it.
    gun = shapes.spline([(bx - 90, by - 8), (bx - 40, by - 24), (bx + 40, by - 26), (bx + 100, by - 14),
                         (bx + 40, by + 2), (bx - 40, by + 4)], closed=True, n=10)
    side = [(bx - 90, by - 8), (bx - 40, by + 4), (bx + 40, by + 2), (bx + 100, by - 14),
            (bx + 88, by + 8), (bx + 40, by + 16), (bx - 40, by + 16), (bx - 84, by + 6)]
    refl = [(px, 2 * (by + 14) - py) for px, py in side]
    b.polygon(refl, rgb("#4a2a1c"), 0.45)
    b.polygon(side, rgb("#7a3a1e"), 1)
    for k in range(3):
        yy = by + 6 + k * 3.5
        b.line([(bx - 80, yy - 8 + k), (bx - 40, yy), (bx + 40, yy - 2), (bx + 86, yy - 12 + k * 2)], 1.2,
               rgb("#4a2210"), 0.8)
    b.polygon([tuple(p) for p in gun], rgb("#e6dcc4"), 1)
    inner = shapes.spline([(bx - 82, by - 8), (bx - 40, by - 20), (bx + 40, by - 22), (bx + 90, by - 13),
                           (bx + 40, by - 2), (bx - 40, by)], closed=True, n=10)
    b.polygon([tuple(p) for p in inner], rgb("#a0683a"), 1)
    for k in range(9):
        yy = by - 19 + k * 2.2
        b.line([(bx - 70, yy + 5), (bx + 70, yy + 1)], 0.8, rgb("#7a4a28"), 0.5)
    for sx in (-45, 5, 55):
        b.line([(sx + bx, by - 22), (sx + bx - 4, by - 1)], 6, rgb("#d0a870"), 1)
        b.line([(sx + bx + 2, by - 22), (sx + bx - 2, by - 1)], 1.5, rgb("#6a4020"), 0.6)
    b.line([(bx - 10, by - 18), (bx - 150, by + 30)], 3, rgb("#c8a878"), 1)
    b.line([(bx + 20, by - 20), (bx + 150, by + 24)], 3, rgb("#c8a878"), 1)
    b.polygon([(bx - 150, by + 30), (bx - 175, by + 36), (bx - 170, by + 42), (bx - 140, by + 34)], rgb("#c8a878"), 1)
    b.polygon([(bx + 150, by + 24), (bx + 175, by + 28), (bx + 172, by + 35), (bx + 142, by + 29)], rgb("#c8a878"), 1)
    for k in range(4):
        b.ellipse(bx + 5, by + 16, 110 + k * 34, 10 + k * 4, rgb("#c4e4e8"), 0.1)
    cv.apply(b)


def shore(cv, seed):
    """Stony shore, grass, flowers and larches in front."""
    x, y = coords()
    r = np.random.default_rng(seed)
    line = interp_line([(0, 720), (200, 740), (420, 790), (700, 810), (900, 770), (1200, 700)],
                       seed + 50, 14, 90)
    m = welt.under(line, 1.5)
    ground = ramp(noise.fbm(seed + 51, 40, 5), [(0, "#4a6a2a"), (0.5, "#6e8c38"), (1, "#98a850")])
    cv.paint(m, ground)
    # Pebbles along the water's edge.
    edge = smoothstep(28, 0, y - line[None, :]) * m
    b = Batch()
    from motifkit.paint import scatter
    px, py = scatter(seed + 52, edge + m * 0.15, 900)
    for i in np.argsort(py):
        s = 3 + r.random() * 9 * (0.4 + (py[i] - 700) / 200)
        c = rgb("#9a9488") * (0.7 + 0.6 * r.random())
        b.ellipse(px[i] + 2, py[i] + s * 0.4, s, s * 0.5, rgb("#2a2a20"), 0.4)
        b.ellipse(px[i], py[i], s, s * 0.6, c, 1)
        b.ellipse(px[i] - s * 0.3, py[i] - s * 0.25, s * 0.45, s * 0.25, np.minimum(c * 1.3, 1), 0.8)
    cv.apply(b)
    cv.apply(welt.grass_strokes(seed + 53, m * smoothstep(0, 30, y - line[None, :]), 8000, 720, 900,
                                ["#4a7228", "#78a038", "#a4bc50", "#3a5a20"], len_far=8, len_near=34,
                                w_far=1.4, w_near=3.4))
    cv.apply(welt.flowers(seed + 54, m * smoothstep(20, 60, y - line[None, :]), 420,
                          ["#3a5ad8", "#ffffff", "#f0d040", "#d84a8a"], size=(1.5, 4.5),
                          y_far=740, y_near=900))
    b = Batch()
    for (tx, ty, th) in [(70, 900, 480), (175, 850, 260), (1120, 880, 400), (1035, 780, 190)]:
        welt.conifer(b, tx, ty, th, "#3a6a2c", r, light=(1, 0), width=0.26)
    cv.apply(b)


def render(seed):
    cv = Canvas(sky(seed))
    mask, col = massif(seed)
    cv.paint(mask, col)
    slopes(cv, seed)
    lake(cv, seed)
    shore(cv, seed)
    return painterly(cv.img, seed)

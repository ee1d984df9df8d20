"""A spotted seal resting on the stone edge of a pool."""
import numpy as np

from motifkit import W, H, Canvas, Batch, coords, lerp, ramp, rgb, smoothstep, painterly, sample
from motifkit import noise, shapes, light, scenery, creatures

SEED = 1007

SEAL = [
    ("chain", "farflipper", [(160, -60, 22), (205, -22, 15), (240, -8, 10)]),
    ("ellipse", "body", -10, -112, 225, 108, -0.04),
    ("ellipse", "chest", 140, -135, 115, 110, -0.3),
    ("chain", "neck", [(180, -150, 92), (250, -210, 74)]),
    ("ellipse", "head", 288, -250, 82, 72, -0.1),
    ("ellipse", "snout", 352, -226, 48, 38, 0.15),
    ("chain", "tail", [(-200, -90, 60), (-290, -66, 34), (-330, -54, 24)]),
    ("chain", "rear1", [(-330, -54, 20), (-395, -84, 28)]),
    ("chain", "rear2", [(-330, -54, 20), (-400, -30, 28)]),
    ("chain", "flipper", [(140, -55, 26), (190, -14, 18), (240, -4, 12)]),
]


def render(seed):
    r = np.random.default_rng(seed)
    X, Y = coords()
    # Rock wall behind: rounded boulders with moss and wet streaks.
    f1, f2, cid = noise.worley(seed, 90, *noise.warp_coords(seed + 1, 25, 120))
    edge = np.clip((f2 - f1) / 30, 0, 1)
    rock = ramp(np.clip(cid + (noise.fbm(seed + 2, 50, 4) - 0.5) * 0.6, 0, 1),
                [(0, "#6a6258"), (0.4, "#8a8070"), (0.7, "#9a948a"), (1, "#7a7468")])
    hgt = np.sqrt(edge) * 40 + noise.fbm(seed + 3, 12, 4) * 8
    rock = light.shade(rock, light.normals(hgt, 1.0), ambient=0.5, strength=0.7)
    moss = smoothstep(0.55, 0.75, noise.fbm(seed + 4, 70, 5)) * smoothstep(0.2, 0.7, edge)
    rock = lerp(rock, ramp(noise.fbm(seed + 5, 8, 3), [(0, "#3a5a24"), (1, "#6a8a34")]), moss * 0.8)
    streaks = noise.fbm(seed + 6, 30, 3, x=X * 4, y=Y * 0.3)
    rock = rock * (1 - 0.15 * smoothstep(0.6, 0.8, streaks))[..., None]
    cv = Canvas(rock)
    # Ferns and grass tufts growing from the cracks at the top.
    cv.apply(scenery.foliage(seed + 7, (1 - smoothstep(60, 200, Y)) * smoothstep(0.5, 0.7, noise.fbm(seed + 8, 90, 3)),
                             700, 12, ["#2a4a20", "#3e6a2a", "#5a8a34", "#8aaa48"]))
    # The pool edge: a band of cut stone slabs running across the picture.
    top = 470 + (X[0] - 600) * -0.08
    edge_top = top[None, :] + 0 * Y
    slab_m = smoothstep(-1, 1, Y - edge_top) * (1 - smoothstep(-1, 1, Y - edge_top - 150 - (X - 600) * 0.05))
    sx = X / 170 + np.floor(Y / 75) * 0.5
    joints = np.minimum(np.abs(sx - np.round(sx)) * 170, np.abs(((Y - edge_top) % 75) - 37.5) * -1 + 37.5)
    slab = ramp(noise.fbm(seed + 9, 60, 5), [(0, "#8a8478"), (0.5, "#a8a294"), (1, "#c0b8a8")])
    slab = slab * (0.85 + 0.2 * noise.fbm(seed + 10, 6, 3))[..., None]
    slab = slab * (1 - 0.45 * np.exp(-(joints / 2.5) ** 2))[..., None]
    wetness = smoothstep(60, 150, Y - edge_top)
    slab = lerp(slab, slab * rgb("#6a7070"), wetness * 0.7)
    cv.paint(slab_m, slab)
    # Front face of the edge, dark and wet, then the water.
    face_top = edge_top + 150 + (X - 600) * 0.05
    face = smoothstep(-1, 1, Y - face_top) * (1 - smoothstep(-1, 1, Y - face_top - 40))
    cv.paint(face, ramp(np.clip((Y - face_top) / 40, 0, 1), [(0, "#6a6a62"), (1, "#2a3a3a")]) *
             (0.8 + 0.3 * noise.fbm(seed + 11, 10, 3))[..., None])
    wtop = face_top + 40
    water_m = smoothstep(-1, 1, Y - wtop)
    c1, c2, _ = noise.worley(seed + 12, 38, *noise.warp_coords(seed + 13, 14, 60))
    caustic = np.exp(-((c2 - c1) / 4) ** 2)
    depth = np.clip((Y - wtop) / 300, 0, 1)
    water = ramp(depth + (noise.fbm(seed + 14, 120, 3) - 0.5) * 0.3,
                 [(0, "#2a7a86"), (0.5, "#2f96a0"), (1, "#4ab0b0")])
    water = water + caustic[..., None] * 0.25 * rgb("#d8fff0")
    cv.paint(water_m, water)
    # The seal.
    x0, y0, s = 600, 590, 1.05
    tf, near, far, _, _ = creatures.figure(SEAL, x0, y0, s, -1, 22 / s, angle=0.02)
    sp1, sp2, spid = noise.worley(seed + 15, 22, *noise.warp_coords(seed + 16, 6, 30))
    spots = 1 - smoothstep(5, 9, sp1 + (spid > 0.5) * 6)
    base = ramp(noise.fbm(seed + 17, 80, 4), [(0, "#5a5c5e"), (0.5, "#7a7a78"), (1, "#9a968e")])
    belly = smoothstep(-30, 40, Y - (y0 - 80))
    base = lerp(base, rgb("#b8b0a0"), belly * 0.5)
    base = lerp(base, rgb("#2e2c2c"), spots * 0.75)
    creatures.ground_shadow(cv, x0 - 20, y0 + 4, 420, 34, 0.55, 12)
    creatures.paint_body(cv, far, base * 0.7, depth=30)
    d, m = creatures.paint_body(cv, near, base, depth=110, shine=0.55, shininess=30,
                                rim_light=0.2, ambient=0.38, strength=0.85)
    creatures.coat(cv, seed + 18, d, near, -1, 9000, 6.0, 1.3, alpha=0.35, light_tips=0.1)
    # Wet streaks: glossy highlights along the back.
    gl = smoothstep(0.6, 0.85, noise.fbm(seed + 19, 25, 4, x=X * 0.5, y=Y * 1.5)) * \
        shapes.coverage(d + 18, 8) * (1 - belly)
    cv.glow(gl * 0.25, "#e8f0f8")
    # Face: eyes, nose, whiskers.
    keep = np.zeros((H, W), np.float32)
    ex, ey = tf(300, -275)
    keep = np.maximum(keep, creatures.eye(cv, ex, ey, 16, iris="#1a1410"))
    ex2, ey2 = tf(338, -288)
    keep = np.maximum(keep, creatures.eye(cv, ex2, ey2, 12, iris="#1a1410"))
    nx, ny = tf(392, -240)
    for dx in (-9, 9):
        cv.paint(shapes.coverage(shapes.ellipse(nx + dx * 0.6, ny + dx * 0.4, 6, 9, 0.5 * np.sign(dx)), 1.2),
                 rgb("#1a1614"))
    b = Batch()
    mx, my = tf(372, -212)
    for k in range(9):
        a = np.pi + (k - 4) * 0.12 + 0.15
        ln = 70 + r.random() * 30
        b.line([(mx, my + k * 2 - 8), (mx + np.cos(a) * ln * 0.5, my + np.sin(a) * ln * 0.5 + k * 2 - 10),
                (mx + np.cos(a) * ln, my + np.sin(a + 0.15) * ln + k * 3 - 8)], 1.6, rgb("#ece8e0"), 0.9)
    for k in range(14):
        b.ellipse(mx - 10 + (k % 5) * 6, my - 6 + (k // 5) * 7, 1.6, 1.6, rgb("#3a3430"), 0.8)
    cv.apply(b)
    keep = np.maximum(keep, shapes.coverage(shapes.circle(mx - 40, my, 50), 10) * 0.6)
    # Reflections of the seal and the edge in the pool, broken by ripples.
    rip = (noise.fbm(seed + 20, 18, 3, x=X * 0.4, y=Y * 2) - 0.5)
    src = 2 * wtop - Y
    refl = sample(cv.img, X + rip * 20, np.clip(src + rip * 10, 0, H - 1))
    fade = np.clip(1 - (Y - wtop) / 260, 0, 1) * water_m
    cv.paint(fade * 0.4, lerp(refl, water, 0.4))
    # Ripple rings where drops fall from the seal's whiskers, and light glints.
    for (cx, cy, rad) in ((330, 720, 60), (260, 820, 110), (800, 780, 80)):
        dd = np.abs(shapes.ellipse(cx, cy, rad, rad * 0.3))
        cv.paint(np.exp(-(dd / 3) ** 2) * water_m, rgb("#d0f0f0"), 0.45)
    glint = smoothstep(0.78, 0.9, noise.fbm(seed + 21, 10, 3, x=X * 0.5, y=Y * 2)) * water_m
    cv.glow(glint * 0.35, "#ffffff")
    return painterly(cv.img, seed, keep=keep)

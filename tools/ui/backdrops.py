"""Backdrops: the tiled background, the congratulations plate and the menu table."""
import numpy as np
from PIL import Image

from . import common

TILE_RED = np.array([98, 19, 21], dtype=np.float64)
GROUT_RED = np.array([48, 12, 12], dtype=np.float64)


def tiles(w, h, tile, seed, bevel=None):
    """Dark red glazed tiles with grout, lit from the upper left. RGB float array."""
    rng = np.random.default_rng(seed)
    xs, ys = common.grid(w, h)
    cols, rows = int(np.ceil(w / tile)), int(np.ceil(h / tile))
    shade = rng.uniform(0.82, 1.12, size=(rows + 1, cols + 1))
    tint = rng.uniform(-6, 6, size=(rows + 1, cols + 1))
    tx, ty = np.floor(xs / tile).astype(int), np.floor(ys / tile).astype(int)
    u, v = (xs - tx * tile) / tile, (ys - ty * tile) / tile       # 0..1 inside a tile
    g = 0.06 if bevel is None else bevel                             # grout + bevel width
    base = TILE_RED * shade[ty, tx][..., None]
    base[..., 0] += tint[ty, tx]
    # Glaze: a soft highlight towards the upper left of each tile.
    glow = np.exp(-(((u - 0.3) ** 2 + (v - 0.28) ** 2) / 0.18))
    rgb = base * (0.86 + 0.28 * glow[..., None])
    # Bevel: light on the top and left rims, dark on the bottom and right rims.
    edge_l = np.clip((g * 2.2 - u) / (g * 1.2), 0, 1)
    edge_t = np.clip((g * 2.2 - v) / (g * 1.2), 0, 1)
    edge_r = np.clip((u - (1 - g * 2.2)) / (g * 1.2), 0, 1)
    edge_b = np.clip((v - (1 - g * 2.2)) / (g * 1.2), 0, 1)
    light = np.maximum(edge_l, edge_t) * 0.35
    dark = np.maximum(edge_r, edge_b) * 0.35
    rgb = rgb * (1 + light[..., None]) * (1 - dark[..., None])
    # Grout lines.
    d = np.minimum.reduce([u, v, 1 - u, 1 - v])
    grout = np.clip((g * 0.5 - d) / (g * 0.35) + 0.5, 0, 1)
    rgb = rgb * (1 - grout[..., None]) + GROUT_RED * grout[..., None]
    # A gentle vignette keeps the eye in the middle.
    r2 = ((xs / w - 0.5) ** 2 + (ys / h - 0.5) ** 2) / 0.5
    rgb = rgb * (1.05 - 0.3 * r2)[..., None]
    # Fine glaze noise.
    rgb += rng.normal(0, 2.2, size=rgb.shape)
    return np.clip(rgb, 30, 255)


def background():
    rgb = tiles(800, 600, 50, seed=101)
    common.save_jpeg(Image.fromarray(np.rint(rgb).astype(np.uint8), "RGB"), "etc/Background.jpg")


def congratulations_plate():
    """A dark red oval with a lighter, gilded rim on a transparent ground."""
    w, h = 440, 140
    outer = common.ellipse_mask(w, h, (2, 2, w - 2, h - 2))
    rim_in = common.ellipse_mask(w, h, (9, 9, w - 9, h - 9))
    inner = common.ellipse_mask(w, h, (13, 13, w - 13, h - 13))
    xs, ys = common.grid(w, h)
    nx, ny = (xs - w / 2) / (w / 2), (ys - h / 2) / (h / 2)
    r = np.sqrt(nx ** 2 + ny ** 2)
    # Body: deep red, lighter towards the middle and a little towards the top.
    body = common.lerp_color((150, 28, 30), (70, 10, 14), np.clip(r * 0.9 + ny * 0.25, 0, 1))
    # Gloss on the upper half.
    gloss = np.clip(1 - ((nx / 0.8) ** 2 + ((ny + 0.55) / 0.38) ** 2), 0, 1) ** 1.5 * 0.22
    body = body + (255 - body) * gloss[..., None]
    # Rim: light red shading to gold on the upper left.
    rim = common.lerp_color((250, 200, 110), (170, 60, 45), np.clip((nx + ny) * 0.5 + 0.5, 0, 1))
    groove = common.lerp_color((90, 16, 16), (60, 10, 12), np.clip(ny * 0.5 + 0.5, 0, 1))
    rgb = body.copy()
    ring = np.clip(rim_in - inner, 0, 1)
    rgb = rgb * (1 - ring[..., None]) + groove * ring[..., None]
    band = np.clip(outer - rim_in, 0, 1)
    rgb = rgb * (1 - band[..., None]) + rim * band[..., None]
    # A thin soft shadow outside the rim.
    halo = np.clip(common.gaussian_blur(common.ellipse_mask(w, h, (1, 3, w - 1, h)), 1.2) - outer, 0, 1) * 0.5
    rgb, a = common.over(np.broadcast_to([40, 8, 8], rgb.shape).astype(float), halo, rgb, outer)
    common.save_png(common.rgba_from(rgb, a), "etc/Congratulationsbackground.png")


def _noise1d(rng, n, smooth):
    v = rng.normal(0, 1, n + 2 * smooth)
    k = np.hanning(2 * smooth + 1)
    k /= k.sum()
    return np.convolve(v, k, mode="valid")[:n]


def menu_table():
    """A varnished wooden table top in perspective: a trapezoid with a front edge."""
    w, h = 640, 268
    top_y, front_y, bottom_y = 3.0, 246.0, 265.0
    top_half, front_half = 236.0, 317.0
    cx = w / 2
    rng = np.random.default_rng(303)
    xs, ys = common.grid(w, h)

    def half_at(y):
        return top_half + (front_half - top_half) * (y - top_y) / (front_y - top_y)

    hw = half_at(np.clip(ys, top_y, front_y))
    u = (xs - cx) / hw                                  # -1..1 across the top
    t = np.clip((ys - top_y) / (front_y - top_y), 0, 1)  # 0 far .. 1 near
    top_mask = common.supersampled_mask(w, h, lambda d, s: d.polygon(
        [((cx - top_half) * s, top_y * s), ((cx + top_half) * s, top_y * s),
         ((cx + front_half) * s, front_y * s), ((cx - front_half) * s, front_y * s)], fill=255))
    front_mask = common.supersampled_mask(w, h, lambda d, s: d.polygon(
        [((cx - front_half) * s, (front_y - 0.5) * s), ((cx + front_half) * s, (front_y - 0.5) * s),
         ((cx + front_half - 3) * s, bottom_y * s), ((cx - front_half + 3) * s, bottom_y * s)], fill=255))

    # Planks along the depth, each its own tone; grain lines wander a little.
    planks = 9
    p = np.clip(np.floor((u + 1) / 2 * planks), 0, planks - 1).astype(int)
    tone = rng.uniform(0.88, 1.1, planks)
    wander = _noise1d(rng, 400, 25)
    wi = np.clip((t * 399).astype(int), 0, 399)
    grain = np.sin((u * planks * 3.0 + wander[wi] * 0.9 + p * 1.7) * np.pi * 2)
    fine = np.sin((u * planks * 23.0 + wander[wi] * 1.3) * np.pi * 2)
    wood = common.lerp_color((118, 62, 30), (168, 98, 50), 0.5 + 0.15 * grain + 0.04 * fine)
    wood = wood * tone[p][..., None]
    seam = np.abs(((u + 1) / 2 * planks) - np.rint((u + 1) / 2 * planks)) * hw / planks * 2
    wood = wood * (1 - 0.35 * np.clip(1.2 - seam, 0, 1))[..., None]
    # Light from the far side, and the varnish's broad reflection.
    wood = wood * (0.78 + 0.3 * (1 - t))[..., None]
    sheen = np.exp(-((t - 0.35) ** 2) / 0.03) * np.exp(-(u ** 2) / 0.5) * 0.18
    wood = wood + (255 - wood) * sheen[..., None]
    # A gilded inlay line around the top.
    du = (1 - np.abs(u)) * hw
    dv = np.minimum(ys - top_y, front_y - ys) * 1.0
    d = np.minimum(du, dv)
    inlay = np.clip(1.2 - np.abs(d - 11.0), 0, 1)
    wood = wood * (1 - inlay[..., None]) + np.asarray([226, 178, 88.0]) * inlay[..., None]
    # Rounded rim: lighter at the very edge of the top.
    rim = np.clip(2.5 - d, 0, 1) * 0.25
    wood = wood + (255 - wood) * rim[..., None]
    # Front face: darker wood in shade.
    front = common.lerp_color((96, 48, 22), (58, 28, 14), np.clip((ys - front_y) / (bottom_y - front_y), 0, 1))
    rgb = front * front_mask[..., None] * (1 - top_mask[..., None]) + wood * top_mask[..., None]
    a = np.clip(top_mask + front_mask, 0, 1)
    rgb = rgb + rng.normal(0, 1.5, rgb.shape)
    common.save_png(common.rgba_from(rgb, a), "etc/MenuTable.png")

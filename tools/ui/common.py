"""Shared helpers: paths, fonts, deterministic file writing, small image maths."""
import io
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MEDIEN = os.path.join(ROOT, "medien")

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
FONT_COND_BOLD = os.path.join(FONT_DIR, "DejaVuSansCondensed-Bold.ttf")
FONT_SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
FONT_SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")


def out_path(rel):
    path = os.path.join(MEDIEN, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def font(path, size):
    return ImageFont.truetype(path, size)


def save_png(img, rel):
    """PNG without timestamps or text chunks, so every run writes the same bytes."""
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=True)
    with open(out_path(rel), "wb") as f:
        f.write(buf.getvalue())


def save_jpeg(img, rel, quality=92):
    """Baseline JPEG, 4:4:4, no EXIF."""
    buf = io.BytesIO()
    img.convert("RGB").save(buf, format="JPEG", quality=quality, subsampling=0,
                            progressive=False, optimize=False)
    with open(out_path(rel), "wb") as f:
        f.write(buf.getvalue())


def rgba_from(rgb, alpha):
    """Float arrays (h, w, 3) in 0..255 and (h, w) in 0..1 to an RGBA image."""
    a = np.clip(np.rint(alpha * 255.0), 0, 255).astype(np.uint8)
    c = np.clip(np.rint(rgb), 0, 255).astype(np.uint8)
    return Image.fromarray(np.dstack([c, a]), "RGBA")


def over(dst_rgb, dst_a, src_rgb, src_a):
    """Straight-alpha 'source over destination' on float arrays."""
    out_a = src_a + dst_a * (1.0 - src_a)
    safe = np.where(out_a > 1e-6, out_a, 1.0)
    out_rgb = (src_rgb * src_a[..., None] + dst_rgb * (dst_a * (1.0 - src_a))[..., None]) / safe[..., None]
    return out_rgb, out_a


def supersampled_mask(w, h, draw_fn, ss=4):
    """Coverage mask (h, w) in 0..1 drawn by draw_fn(ImageDraw, ss) at ss times the size."""
    im = Image.new("L", (w * ss, h * ss), 0)
    draw_fn(ImageDraw.Draw(im), ss)
    im = im.resize((w, h), Image.BOX)
    return np.asarray(im, dtype=np.float64) / 255.0


def ellipse_mask(w, h, box, ss=4):
    x0, y0, x1, y1 = box
    return supersampled_mask(w, h, lambda d, s: d.ellipse([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=255), ss)


def rounded_mask(w, h, box, radius, ss=4):
    x0, y0, x1, y1 = box
    return supersampled_mask(
        w, h, lambda d, s: d.rounded_rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], radius=radius * s, fill=255), ss)


def text_mask(w, h, text, font_path, size, center, ss=4, anchor="mm"):
    f = ImageFont.truetype(font_path, size * ss)
    cx, cy = center
    return supersampled_mask(w, h, lambda d, s: d.text((cx * s, cy * s), text, font=f, fill=255, anchor=anchor), ss)


def gaussian_blur(a, sigma):
    """Separable Gaussian blur of a 2-D float array (zero outside)."""
    if sigma <= 0:
        return a
    r = int(np.ceil(3 * sigma))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    p = np.pad(a, r)
    t = np.apply_along_axis(lambda v: np.convolve(v, k, mode="valid"), 1, p)
    return np.apply_along_axis(lambda v: np.convolve(v, k, mode="valid"), 0, t)


def shift(a, dx, dy):
    """Moves a 2-D array by whole pixels, zero filling."""
    out = np.zeros_like(a)
    h, w = a.shape
    xs0, xs1 = max(0, -dx), min(w, w - dx)
    ys0, ys1 = max(0, -dy), min(h, h - dy)
    out[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx] = a[ys0:ys1, xs0:xs1]
    return out


def lerp_color(c0, c1, t):
    c0 = np.asarray(c0, dtype=np.float64)
    c1 = np.asarray(c1, dtype=np.float64)
    t = np.asarray(t, dtype=np.float64)[..., None]
    return c0 + (c1 - c0) * t


def grid(w, h):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64)
    return xs + 0.5, ys + 0.5

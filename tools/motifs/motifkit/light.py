"""Relief and lighting: heights from shapes, normals, shading.

Light directions are (x, y, z) with y downwards on screen and z towards the
viewer; the default light comes from the upper left."""
import numpy as np

from .core import blur

LIGHT = (-0.55, -0.65, 0.52)


def _unit(v):
    v = np.asarray(v, np.float32)
    return v / np.linalg.norm(v)


def height_from_sdf(d, depth, smooth=None):
    """Rounded relief of a silhouette: 0 at the outline, rising like a
    cylinder over depth pixels to the full height depth."""
    e = np.clip(-d / depth, 0.0, 1.0)
    h = depth * np.sqrt(np.clip(e * (2.0 - e), 0.0, 1.0))
    s = depth * 0.25 if smooth is None else smooth
    return blur(h, s) if s > 0.3 else h


def height_from_mask(mask, radius):
    """Pillow-like relief of a coverage mask (for raster outlines)."""
    h = blur(mask, radius * 0.5)
    h = blur(h * mask, radius * 0.35)
    return h * radius


def normals(h, strength=1.0):
    """Unit normals (h, w, 3) of a height field."""
    gy, gx = np.gradient(h.astype(np.float32))
    n = np.stack([-gx * strength, -gy * strength, np.ones_like(gx)], -1)
    return n / np.linalg.norm(n, axis=-1, keepdims=True)


def diffuse(n, light=LIGHT, wrap=0.0):
    """Lambert term with optional wrap-around for soft terminators."""
    l = _unit(light)
    d = n @ l
    return np.clip((d + wrap) / (1.0 + wrap), 0.0, 1.0)


def specular(n, light=LIGHT, shininess=20.0):
    l = _unit(light)
    hv = _unit(l + np.array([0, 0, 1], np.float32))
    return np.clip(n @ hv, 0.0, 1.0) ** shininess


def rim(n, power=2.0):
    """Bright where the surface turns away from the viewer."""
    return (1.0 - np.clip(n[..., 2], 0.0, 1.0)) ** power


def shade(albedo, n, light=LIGHT, ambient=0.38, strength=0.8, shine=0.0, shininess=20.0,
          rim_light=0.0, rim_colour=(1.0, 0.95, 0.85), wrap=0.3, shadow_tint=(0.85, 0.9, 1.1)):
    """Colour of a lit surface: ambient light is tinted cool, direct light warm."""
    dif = diffuse(n, light, wrap)[..., None]
    tint = np.asarray(shadow_tint, np.float32)
    out = albedo * (ambient * tint + strength * dif)
    if shine:
        out = out + shine * specular(n, light, shininess)[..., None]
    if rim_light:
        out = out + rim_light * rim(n)[..., None] * np.asarray(rim_colour, np.float32)
    return out


def cast_shadow(mask, dx, dy, softness):
    """A soft shadow shape: the mask shifted by (dx, dy) and blurred."""
    h, w = mask.shape
    out = np.zeros_like(mask)
    sx, sy = int(round(dx)), int(round(dy))
    ys = slice(max(0, sy), min(h, h + sy))
    yd = slice(max(0, -sy), min(h, h - sy))
    xs = slice(max(0, sx), min(w, w + sx))
    xd = slice(max(0, -sx), min(w, w - sx))
    out[ys, xs] = mask[yd, xd]
    return blur(out, softness)


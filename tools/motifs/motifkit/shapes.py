"""Shapes as signed distance fields (negative inside, in pixels) and as
coverage masks; splines and polygons for outlines.

Signed distances compose: smooth unions melt ellipses and tapered capsules
into one organic silhouette (bodies, limbs, petals), and the same field
gives the surface normals for shading (see light.py).
"""
import numpy as np
from PIL import Image, ImageDraw

from .core import W, H, coords

BIG = 1e4


def _xy(x, y):
    if x is None:
        return coords()
    return x, y


def circle(cx, cy, r, x=None, y=None):
    x, y = _xy(x, y)
    return (np.hypot(x - cx, y - cy) - r).astype(np.float32)


def ellipse(cx, cy, rx, ry, angle=0.0, x=None, y=None):
    """Approximate signed distance to an ellipse turned by angle (radians)."""
    x, y = _xy(x, y)
    c, s = np.cos(angle), np.sin(angle)
    px = (x - cx) * c + (y - cy) * s
    py = -(x - cx) * s + (y - cy) * c
    k0 = np.hypot(px / rx, py / ry)
    k1 = np.hypot(px / (rx * rx), py / (ry * ry))
    return (k0 * (k0 - 1.0) / np.maximum(k1, 1e-6)).astype(np.float32)


def capsule(x0, y0, x1, y1, r0, r1=None, x=None, y=None):
    """Segment from (x0, y0) to (x1, y1) thickened from radius r0 to r1:
    limbs, necks, tails, horns, stems."""
    x, y = _xy(x, y)
    if r1 is None:
        r1 = r0
    bx, by = x1 - x0, y1 - y0
    l2 = bx * bx + by * by
    if l2 < 1e-9:
        return circle(x0, y0, max(r0, r1), x, y)
    px, py = x - x0, y - y0
    # Project, then let the radius follow along: good enough for gentle tapers.
    t = np.clip((px * bx + py * by) / l2, 0.0, 1.0)
    d = np.hypot(px - bx * t, py - by * t) - (r0 + (r1 - r0) * t)
    return d.astype(np.float32)


def box(cx, cy, hw, hh, angle=0.0, round_=0.0, x=None, y=None):
    x, y = _xy(x, y)
    c, s = np.cos(angle), np.sin(angle)
    px = np.abs((x - cx) * c + (y - cy) * s) - (hw - round_)
    py = np.abs(-(x - cx) * s + (y - cy) * c) - (hh - round_)
    out = np.hypot(np.maximum(px, 0), np.maximum(py, 0))
    inside = np.minimum(np.maximum(px, py), 0)
    return (out + inside - round_).astype(np.float32)


def halfplane(x0, y0, nx, ny, x=None, y=None):
    """Positive on the side the normal (nx, ny) points to."""
    x, y = _xy(x, y)
    n = np.hypot(nx, ny)
    return (((x - x0) * nx + (y - y0) * ny) / n).astype(np.float32)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def smin(a, b, k):
    """Smooth union with a blend of about k pixels."""
    if k <= 0:
        return np.minimum(a, b)
    h = np.clip(0.5 + 0.5 * (b - a) / k, 0.0, 1.0)
    return (b + (a - b) * h - k * h * (1.0 - h)).astype(np.float32)


def smooth_union(k, *ds):
    out = ds[0]
    for d in ds[1:]:
        out = smin(out, d, k)
    return out


def subtract(a, b, k=0.0):
    """a without b (b cut out of a)."""
    return -smin(-a, b, k)


def intersect(a, b, k=0.0):
    return -smin(-a, -b, k)


def coverage(d, soft=1.0):
    """Anti-aliased mask from a distance field; soft widens the edge."""
    return np.clip(0.5 - d / max(soft, 1e-3), 0.0, 1.0).astype(np.float32)


# ---------------------------------------------------------------- outlines

def bezier(p0, p1, p2, p3, n=24):
    """Cubic Bezier curve as an (n, 2) array."""
    t = np.linspace(0.0, 1.0, n)[:, None]
    p0, p1, p2, p3 = (np.asarray(p, np.float64) for p in (p0, p1, p2, p3))
    return ((1 - t) ** 3 * p0 + 3 * (1 - t) ** 2 * t * p1 + 3 * (1 - t) * t * t * p2
            + t ** 3 * p3)


def spline(points, closed=True, n=16):
    """Catmull-Rom curve through the points, as an (m, 2) array."""
    p = np.asarray(points, np.float64)
    if closed:
        ext = np.vstack([p[-1], p, p[0], p[1]])
    else:
        ext = np.vstack([2 * p[0] - p[1], p, 2 * p[-1] - p[-2]])
    out = []
    t = np.linspace(0.0, 1.0, n, endpoint=False)[:, None]
    for i in range(1, len(ext) - 2):
        a, b, c, d = ext[i - 1], ext[i], ext[i + 1], ext[i + 2]
        out.append(0.5 * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t * t
                          + (-a + 3 * b - 3 * c + d) * t ** 3))
    if not closed:
        out.append(p[-1:])
    return np.vstack(out)


def polygon_mask(points, w=W, h=H, ss=4):
    """Anti-aliased coverage of a polygon (supersampled raster)."""
    im = Image.new("L", (w * ss, h * ss), 0)
    pts = [(float(px) * ss + ss / 2 - 0.5, float(py) * ss + ss / 2 - 0.5) for px, py in points]
    ImageDraw.Draw(im).polygon(pts, fill=255)
    im = im.reduce(ss)
    return np.asarray(im, np.float32) / 255.0


def polygons_mask(polys, w=W, h=H, ss=4):
    im = Image.new("L", (w * ss, h * ss), 0)
    d = ImageDraw.Draw(im)
    for points in polys:
        d.polygon([(float(px) * ss + ss / 2 - 0.5, float(py) * ss + ss / 2 - 0.5)
                   for px, py in points], fill=255)
    return np.asarray(im.reduce(ss), np.float32) / 255.0


def polyline_mask(points, width, w=W, h=H, ss=4):
    """Coverage of a thick open line."""
    im = Image.new("L", (w * ss, h * ss), 0)
    pts = [(float(px) * ss, float(py) * ss) for px, py in points]
    ImageDraw.Draw(im).line(pts, fill=255, width=max(1, int(round(width * ss))), joint="curve")
    return np.asarray(im.reduce(ss), np.float32) / 255.0


def polygon_sdf(points, x=None, y=None, margin=64):
    """Signed distance to a closed polygon, computed inside its bounding box
    plus margin (BIG outside)."""
    x, y = _xy(x, y)
    p = np.asarray(points, np.float64)
    x0, y0 = p.min(0) - margin
    x1, y1 = p.max(0) + margin
    h, w = x.shape
    c0, c1 = int(max(0, np.floor(x0))), int(min(w, np.ceil(x1)))
    r0, r1 = int(max(0, np.floor(y0))), int(min(h, np.ceil(y1)))
    out = np.full(x.shape, BIG, np.float32)
    if c0 >= c1 or r0 >= r1:
        return out
    xs = x[r0:r1, c0:c1]
    ys = y[r0:r1, c0:c1]
    d2 = np.full(xs.shape, np.inf)
    inside = np.zeros(xs.shape, bool)
    q = np.roll(p, -1, axis=0)
    for (ax, ay), (bx, by) in zip(p, q):
        ex, ey = bx - ax, by - ay
        wx, wy = xs - ax, ys - ay
        t = np.clip((wx * ex + wy * ey) / max(ex * ex + ey * ey, 1e-12), 0, 1)
        dx, dy = wx - ex * t, wy - ey * t
        d2 = np.minimum(d2, dx * dx + dy * dy)
        cond = (ay > ys) != (by > ys)
        xint = ax + (ys - ay) * ex / (ey if ey != 0 else 1e-12)
        inside ^= cond & (xs < xint)
    d = np.sqrt(d2)
    out[r0:r1, c0:c1] = np.where(inside, -d, d)
    return out


# ---------------------------------------------------------------- bodies

class Body:
    """A silhouette made of named parts, smoothly united.

    Each part keeps its own distance field, so the body knows which part is
    nearest at every pixel (for part-wise colour, stripes and fur direction)
    and, for capsules, a coordinate along the part's axis.
    """

    def __init__(self, blend=8.0):
        self.blend = blend
        self.parts = []  # (name, d, axis) axis = (x0, y0, x1, y1) or None

    def add(self, name, d, axis=None):
        self.parts.append((name, d, axis))
        return d

    def ellipse(self, name, cx, cy, rx, ry, angle=0.0):
        c, s = np.cos(angle), np.sin(angle)
        return self.add(name, ellipse(cx, cy, rx, ry, angle),
                        (cx - rx * c, cy - rx * s, cx + rx * c, cy + rx * s))

    def capsule(self, name, x0, y0, x1, y1, r0, r1=None):
        return self.add(name, capsule(x0, y0, x1, y1, r0, r1), (x0, y0, x1, y1))

    def limb(self, name, pts, radii):
        """A chain of capsules through pts with radii at each point."""
        for i in range(len(pts) - 1):
            self.capsule(f"{name}{i}", pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1],
                         radii[i], radii[i + 1])

    def sdf(self, blend=None):
        k = self.blend if blend is None else blend
        return smooth_union(k, *[d for _, d, _ in self.parts])

    def labels(self):
        """Index of the nearest part at each pixel."""
        return np.argmin(np.stack([d for _, d, _ in self.parts]), axis=0)

    def names(self):
        return [n for n, _, _ in self.parts]

    def part_mask(self, prefix, soft=6.0):
        """Soft weight of the parts whose names begin with prefix."""
        ds = [d for n, d, _ in self.parts if n.startswith(prefix)]
        return coverage(union(*ds), soft)

    def axis_field(self):
        """Per pixel: (u, angle) of the nearest part: u the position along its
        axis in pixels from its start, angle the axis direction (radians)."""
        x, y = coords()
        lab = self.labels()
        u = np.zeros(x.shape, np.float32)
        ang = np.zeros(x.shape, np.float32)
        for i, (_, _, axis) in enumerate(self.parts):
            if axis is None:
                continue
            x0, y0, x1, y1 = axis
            a = np.arctan2(y1 - y0, x1 - x0)
            sel = lab == i
            u[sel] = (x[sel] - x0) * np.cos(a) + (y[sel] - y0) * np.sin(a)
            ang[sel] = a
        return u, ang

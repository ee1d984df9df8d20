"""The canvas, brush marks and the painterly finish every motif goes through."""
import numpy as np
from PIL import Image, ImageDraw

from .core import W, H, blur, coords, luminance, rgb, sample
from . import noise


class Batch:
    """Brush marks collected for one pass; Canvas.apply paints them in order.
    Colours are 0..1 triples, alpha 0..1, coordinates in canvas pixels."""

    def __init__(self):
        self.ops = []

    @staticmethod
    def _fill(colour, alpha):
        c = np.clip(np.asarray(colour, np.float64), 0, 1) * 255 + 0.5
        return (int(c[0]), int(c[1]), int(c[2]), int(np.clip(alpha, 0, 1) * 255 + 0.5))

    def line(self, pts, width, colour, alpha=1.0):
        self.ops.append(("line", [tuple(map(float, p)) for p in pts], float(width),
                         self._fill(colour, alpha)))

    def ellipse(self, cx, cy, rx, ry, colour, alpha=1.0):
        self.ops.append(("ellipse", (float(cx - rx), float(cy - ry), float(cx + rx), float(cy + ry)),
                         0.0, self._fill(colour, alpha)))

    def polygon(self, pts, colour, alpha=1.0):
        self.ops.append(("polygon", [tuple(map(float, p)) for p in pts], 0.0,
                         self._fill(colour, alpha)))

    def lines(self, x0, y0, x1, y1, width, colour, alpha):
        """Many straight strokes; every argument broadcasts to the count."""
        x0, y0, x1, y1, width, alpha = np.broadcast_arrays(
            *(np.asarray(v, np.float64) for v in (x0, y0, x1, y1, width, alpha)))
        colour = np.broadcast_to(np.asarray(colour, np.float64), x0.shape + (3,))
        for i in range(x0.size):
            self.line([(x0.flat[i], y0.flat[i]), (x1.flat[i], y1.flat[i])], width.flat[i],
                      colour.reshape(-1, 3)[i], alpha.flat[i])

    def dabs(self, cx, cy, rx, ry, colour, alpha):
        cx, cy, rx, ry, alpha = np.broadcast_arrays(
            *(np.asarray(v, np.float64) for v in (cx, cy, rx, ry, alpha)))
        colour = np.broadcast_to(np.asarray(colour, np.float64), cx.shape + (3,))
        for i in range(cx.size):
            self.ellipse(cx.flat[i], cy.flat[i], rx.flat[i], ry.flat[i],
                         colour.reshape(-1, 3)[i], alpha.flat[i])


class Canvas:
    def __init__(self, img=None, w=W, h=H):
        if img is None:
            img = np.zeros((h, w, 3), np.float32)
        self.img = np.array(img, np.float32)
        self.h, self.w = self.img.shape[:2]

    def copy(self):
        return Canvas(self.img)

    def paint(self, mask, colour, alpha=1.0):
        """Lay colour (a triple or a picture) over the canvas through a mask."""
        m = np.clip(np.asarray(mask, np.float32) * alpha, 0, 1)[..., None]
        c = rgb(colour) if isinstance(colour, (str, tuple, list)) else np.asarray(colour, np.float32)
        self.img = self.img * (1 - m) + c * m

    def multiply(self, factor, mask=None):
        f = np.asarray(factor, np.float32)
        if f.ndim == 2:
            f = f[..., None]
        if mask is not None:
            f = 1 + (f - 1) * np.asarray(mask, np.float32)[..., None]
        self.img = self.img * f

    def glow(self, amount, colour):
        """Additive light: amount field times colour."""
        self.img = self.img + np.asarray(amount, np.float32)[..., None] * rgb(colour)

    def apply(self, batch, ss=2):
        """Paint a batch: drawn supersampled on black and on white, which
        gives both the colour laid down and how much of the canvas shows
        through, so the marks blend exactly over the float canvas."""
        if not batch.ops:
            return
        layers = []
        for ground in ((0, 0, 0), (255, 255, 255)):
            im = Image.new("RGB", (self.w * ss, self.h * ss), ground)
            d = ImageDraw.Draw(im, "RGBA")
            for kind, geo, width, fill in batch.ops:
                if kind == "line":
                    pts = [(x * ss + ss / 2 - 0.5, y * ss + ss / 2 - 0.5) for x, y in geo]
                    d.line(pts, fill=fill, width=max(1, int(round(width * ss))),
                           joint="curve" if len(pts) > 2 else None)
                elif kind == "ellipse":
                    x0, y0, x1, y1 = (v * ss + ss / 2 - 0.5 for v in geo)
                    if x1 - x0 >= 1 and y1 - y0 >= 1:
                        d.ellipse((x0, y0, x1, y1), fill=fill)
                else:
                    d.polygon([(x * ss + ss / 2 - 0.5, y * ss + ss / 2 - 0.5) for x, y in geo],
                              fill=fill)
            layers.append(np.asarray(im.reduce(ss), np.float32) / 255.0)
        on_black, on_white = layers
        self.img = self.img * np.clip(on_white - on_black, 0, 1) + on_black


# ---------------------------------------------------------------- marks

def scatter(seed, mask, n, w=W, h=H):
    """n random points, denser where mask (0..1) is higher."""
    r = np.random.default_rng(seed)
    xs, ys = [], []
    need = n
    m = np.asarray(mask, np.float32)
    total = float(m.mean())
    if total <= 1e-6:
        return np.zeros(0), np.zeros(0)
    while need > 0:
        k = int(need / max(total, 0.01) * 1.2) + 16
        px = r.random(k) * (w - 1)
        py = r.random(k) * (h - 1)
        keep = r.random(k) < m[py.astype(int), px.astype(int)]
        xs.append(px[keep][:need])
        ys.append(py[keep][:need])
        need -= len(xs[-1])
    return np.concatenate(xs), np.concatenate(ys)


def hair(canvas, seed, mask, n, angle, length, width, source=None, jitter=0.1, alpha=0.75,
         light=0.0, curl=0.0):
    """Short strokes inside a mask along an angle field (fur, grass, bark,
    feathers). Each stroke takes its colour from source (default the canvas)
    where it starts, varied in brightness by jitter; light > 0 lightens the
    tips of the strokes, curl bends them."""
    r = np.random.default_rng(seed + 1)
    xs, ys = scatter(seed, mask, n, canvas.w, canvas.h)
    if len(xs) == 0:
        return
    src = canvas.img if source is None else source
    col = sample(src, xs, ys)
    col = col * (1 + jitter * r.standard_normal(len(xs)))[:, None]
    ang = angle if np.isscalar(angle) else sample(angle, xs, ys)
    ang = ang + r.standard_normal(len(xs)) * 0.12
    ln = length if np.isscalar(length) else sample(length, xs, ys)
    ln = ln * (0.7 + 0.6 * r.random(len(xs)))
    wd = width * (0.75 + 0.5 * r.random(len(xs)))
    b = Batch()
    bend = curl * r.standard_normal(len(xs))
    for i in range(len(xs)):
        a = ang[i] if np.ndim(ang) else ang
        l = ln[i] if np.ndim(ln) else ln
        x0, y0 = xs[i], ys[i]
        xm = x0 + np.cos(a) * l * 0.5
        ym = y0 + np.sin(a) * l * 0.5
        a2 = a + bend[i]
        x1 = xm + np.cos(a2) * l * 0.5
        y1 = ym + np.sin(a2) * l * 0.5
        c = col[i]
        if light:
            c2 = c + (1 - c) * light
            b.line([(x0, y0), (xm, ym)], wd[i], c, alpha)
            b.line([(xm, ym), (x1, y1)], wd[i] * 0.7, c2, alpha)
        else:
            b.line([(x0, y0), (xm, ym), (x1, y1)], wd[i], c, alpha)
    canvas.apply(b)


# ---------------------------------------------------------------- painterly finish

def orientation(img, sigma=1.5, rho=6.0):
    """Stroke direction along the edges of a picture: (angle, coherence,
    edge strength); coherence is near 1 where the picture has one clear
    direction and near 0 in smooth or chaotic places."""
    lum = blur(luminance(img), sigma)
    gy, gx = np.gradient(lum)
    jxx = blur(gx * gx, rho)
    jxy = blur(gx * gy, rho)
    jyy = blur(gy * gy, rho)
    theta = 0.5 * np.arctan2(2 * jxy, jxx - jyy) + np.pi / 2
    diff = np.sqrt((jxx - jyy) ** 2 + 4 * jxy * jxy)
    coh = diff / (jxx + jyy + 1e-7)
    strength = np.sqrt(np.hypot(gx, gy))
    return theta.astype(np.float32), coh.astype(np.float32), strength.astype(np.float32)


def blend_angles(a, b, t):
    """Mix two fields of undirected angles (stroke directions)."""
    cx = np.cos(2 * a) * (1 - t) + np.cos(2 * b) * t
    cy = np.sin(2 * a) * (1 - t) + np.sin(2 * b) * t
    return 0.5 * np.arctan2(cy, cx)


def _stroke_pass(b, src, xs, ys, angle, length, width, alpha, r, jitter):
    col = sample(src, xs, ys)
    col = col * (1 + jitter * r.standard_normal(len(xs)))[:, None] \
        + (r.standard_normal((len(xs), 3)) * jitter * 0.35)
    ang = sample(angle, xs, ys) + r.standard_normal(len(xs)) * 0.08
    ln = sample(length, xs, ys) * (0.7 + 0.6 * r.random(len(xs)))
    wd = sample(width, xs, ys) * (0.8 + 0.4 * r.random(len(xs)))
    dx = np.cos(ang) * ln * 0.5
    dy = np.sin(ang) * ln * 0.5
    for i in range(len(xs)):
        b.line([(xs[i] - dx[i], ys[i] - dy[i]), (xs[i] + dx[i], ys[i] + dy[i])], wd[i], col[i],
               alpha)


def painterly(img, seed, flow=None, scale=1.0, keep=None, jitter=0.05, grain=0.03):
    """Repaint a picture with brush strokes that follow its forms.

    flow: preferred stroke angles where the picture itself shows no clear
    direction (default: a gentle noise field). scale: brush size factor.
    keep: mask (0..1) of details that should stay crisp (eyes, small
    highlights): fewer and finer strokes there.
    """
    h, w = img.shape[:2]
    r = np.random.default_rng(seed)
    theta, coh, strength = orientation(img)
    if flow is None:
        flow = noise.flow_angles(seed + 11, 260, base=0.35, spread=0.9)
    angle = blend_angles(flow, theta, np.clip(coh * 1.6, 0, 1)).astype(np.float32)
    s = np.clip(strength / (np.percentile(strength, 97) + 1e-6), 0, 1)
    if keep is not None:
        s = np.maximum(s, np.asarray(keep, np.float32))
    detail = blur(s, 3)
    src = blur(img, 1.0)
    cv = Canvas(img)
    # Broad strokes everywhere, shorter and thinner where the picture is busy.
    length = (16 - 10 * detail) * scale
    width = (5.5 - 3.0 * detail) * scale
    spacing = 5.0 * scale
    n = int(w * h / (spacing * spacing))
    xs = r.random(n) * (w - 1)
    ys = r.random(n) * (h - 1)
    keepm = np.zeros((h, w), np.float32) if keep is None else np.asarray(keep, np.float32)
    sel = r.random(n) > keepm[ys.astype(int), xs.astype(int)] * 0.9
    b = Batch()
    _stroke_pass(b, src, xs[sel], ys[sel], angle, length, width, 0.55, r, jitter)
    cv.apply(b)
    # Fine strokes that restore the busy places from the sharp picture.
    n2 = int(w * h / (3.2 * scale) ** 2)
    xs = r.random(n2) * (w - 1)
    ys = r.random(n2) * (h - 1)
    sel = r.random(n2) < detail[ys.astype(int), xs.astype(int)] * 0.9
    sel &= r.random(n2) > keepm[ys.astype(int), xs.astype(int)] * 0.95
    b = Batch()
    _stroke_pass(b, img, xs[sel], ys[sel], angle, np.full((h, w), 6.0 * scale, np.float32),
                 np.full((h, w), 2.0 * scale, np.float32), 0.6, r, jitter * 0.6)
    cv.apply(b)
    out = cv.img
    if keep is not None:
        k = blur(np.asarray(keep, np.float32), 1.0)[..., None]
        out = out * (1 - k) + img * k
    # Canvas weave and a little grain, the same for every motif.
    x, y = coords(w, h)
    weave = (np.sin(x * 1.9) * np.sin(y * 1.9)) * 0.5
    tex = noise.fbm(seed + 5, 3.0, 2, x=x, y=y) - 0.5
    out = out * (1 + grain * (weave * 0.6 + tex))[..., None]
    return np.clip(out, 0, 1).astype(np.float32)

"""Animal silhouettes from a few ellipses and jointed chains, and their
lit, furred painting.

A figure layout is a list of parts in local pixels, facing right (+x is where
the head is), y down, the ground at y = 0:
    ("ellipse", name, cx, cy, rx, ry, angle)
    ("chain",   name, [(x, y, radius), ...])   joints of a limb, neck, tail
Names beginning with "far" go into a separate body that is painted first
and darker (the legs on the far side).
"""
import numpy as np

from .core import blur, coords, lerp, rgb
from . import light, shapes
from .paint import Batch, hair


def placer(x, y, scale=1.0, facing=1, angle=0.0):
    """The mapping from a layout's local pixels to the picture."""
    ca, sa = np.cos(angle), np.sin(angle)

    def tf(px, py):
        px = px * facing
        return x + (px * ca - py * sa) * scale, y + (px * sa + py * ca) * scale
    return tf


def place(layout, x, y, scale=1.0, facing=1, angle=0.0):
    """Turn a layout into (near Body, far Body) at ground point (x, y).
    facing -1 mirrors it to face left; angle tilts it (radians)."""
    near = shapes.Body(blend=10 * scale)
    far = shapes.Body(blend=10 * scale)
    tf = placer(x, y, scale, facing, angle)

    for part in layout:
        kind, name = part[0], part[1]
        body = far if name.startswith("far") else near
        if kind == "ellipse":
            _, _, cx, cy, rx, ry, ang = part
            gx, gy = tf(cx, cy)
            a = (ang if facing > 0 else np.pi - ang) + angle
            body.ellipse(name, gx, gy, rx * scale, ry * scale, a)
        else:
            pts = [tf(px, py) for px, py, _ in part[2]]
            radii = [rr * scale for _, _, rr in part[2]]
            body.limb(name, pts, radii)
    return near, far


def fur_angles(body, facing=1):
    """Direction of the hair: along each part, towards the tail on the body
    and downwards on legs and necks."""
    _, ang = body.axis_field()
    vx, vy = np.cos(ang), np.sin(ang)
    flip = (vx * -facing * 0.6 + vy * 0.8) < 0
    return np.where(flip, ang + np.pi, ang).astype(np.float32)


def paint_body(cv, body, albedo, depth=60.0, ambient=0.42, strength=0.8, shine=0.08,
               shininess=12.0, rim_light=0.08, lightdir=light.LIGHT, blend=None, soft=1.2,
               shadow=None, rim_colour=(1.0, 0.95, 0.85)):
    """Paint a lit silhouette; returns (sdf, mask). shadow: (dx, dy, blur,
    strength) of a soft shadow the figure throws onto what is behind it."""
    d = body.sdf(blend)
    m = shapes.coverage(d, soft)
    h = light.height_from_sdf(d, depth)
    n = light.normals(h, 1.0)
    col = light.shade(albedo, n, light=lightdir, ambient=ambient, strength=strength, shine=shine,
                      shininess=shininess, rim_light=rim_light, rim_colour=rim_colour)
    if shadow is not None:
        dx, dy, bl, st = shadow
        cv.img = cv.img * (1 - st * light.cast_shadow(m, dx, dy, bl))[..., None]
    cv.paint(m, col)
    return d, m


def ground_shadow(cv, x, y, rx, ry, strength=0.45, softness=12.0, tint=(0.75, 0.8, 1.0)):
    """Soft shadow pooled under a figure standing at (x, y)."""
    m = shapes.coverage(shapes.ellipse(x, y, rx, ry), 1.0)
    m = blur(m, softness)
    cv.img = cv.img * (1 - strength * m[..., None] * (1 - np.asarray(tint, np.float32)))
    cv.img = cv.img * (1 - strength * 0.6 * m)[..., None]


def coat(cv, seed, d, body, facing, n, length=9.0, width=1.6, jitter=0.1, alpha=0.6, inset=2.0,
         light_tips=0.15):
    """Fur strokes over a painted body, following fur_angles."""
    m = shapes.coverage(d + inset, 2.0)
    hair(cv, seed, m, n, fur_angles(body, facing), length, width, jitter=jitter, alpha=alpha,
         light=light_tips)


def eye(cv, x, y, r, iris="#2a1a10", angle=0.0):
    """A glossy eye with a catch-light; returns a keep mask for the finish."""
    d = shapes.ellipse(x, y, r * 1.25, r, angle)
    m = shapes.coverage(d, 1.0)
    X, Y = coords()
    base = lerp(rgb(iris), rgb("#050302"), np.clip(np.hypot(X - x, Y - y) / r, 0, 1))
    cv.paint(shapes.coverage(d - r * 0.35, 1.5), rgb("#1a120c"), 0.8)
    cv.paint(m, base)
    cv.paint(shapes.coverage(shapes.circle(x - r * 0.35, y - r * 0.35, r * 0.28), 0.8),
             rgb("#fffaf0"), 0.9)
    return shapes.coverage(d - r * 0.6, 2.0)


HORSE = [
    ("chain", "farlegF", [(145, -300, 36), (138, -215, 22), (128, -120, 12), (118, -35, 10),
                          (118, -12, 10), (122, -4, 12)]),
    ("chain", "farlegH", [(-145, -310, 48), (-100, -225, 30), (-130, -130, 13), (-112, -35, 10),
                          (-106, -12, 10), (-102, -4, 12)]),
    ("ellipse", "barrel", 0, -305, 155, 88, 0.0),
    ("ellipse", "chest", 138, -310, 66, 92, 0.25),
    ("ellipse", "rump", -148, -322, 90, 92, -0.1),
    ("chain", "withers", [(60, -355, 52), (130, -378, 44)]),
    ("chain", "neck", [(150, -325, 66), (205, -410, 44), (240, -478, 31)]),
    ("ellipse", "skull", 260, -500, 44, 32, 0.6),
    ("ellipse", "jaw", 250, -474, 34, 29, 0.3),
    ("chain", "face", [(264, -498, 28), (312, -444, 22), (336, -416, 21)]),
    ("ellipse", "muzzle", 332, -416, 24, 20, 0.7),
    ("chain", "farear", [(246, -524, 8), (244, -562, 3)]),
    ("chain", "ear", [(236, -526, 9), (224, -566, 3)]),
    ("chain", "legF", [(165, -300, 40), (168, -215, 24), (170, -120, 13), (173, -35, 11),
                       (178, -12, 11), (184, -4, 13)]),
    ("chain", "legH", [(-165, -310, 55), (-120, -225, 32), (-175, -130, 14), (-168, -35, 11),
                       (-163, -12, 11), (-160, -4, 13)]),
]

HORSE_GRAZING = [p for p in HORSE if p[1] not in ("neck", "skull", "jaw", "face", "muzzle",
                                                  "ear", "farear")] + [
    ("chain", "neck", [(150, -325, 64), (222, -262, 42), (262, -160, 30)]),
    ("ellipse", "skull", 270, -148, 42, 31, 1.25),
    ("ellipse", "jaw", 250, -138, 32, 28, 1.0),
    ("chain", "face", [(272, -146, 28), (288, -70, 22), (294, -34, 21)]),
    ("ellipse", "muzzle", 296, -32, 23, 19, 1.3),
    ("chain", "farear", [(258, -170, 8), (240, -200, 3)]),
    ("chain", "ear", [(252, -176, 9), (226, -198, 3)]),
]


def part(layout, name):
    """The part of a layout with that name."""
    return next(p for p in layout if p[1] == name)


def local_coords(x, y, scale=1.0, facing=1, angle=0.0):
    """Per pixel, the layout's local coordinates (the inverse of placer)."""
    X, Y = coords()
    dx, dy = (X - x) / scale, (Y - y) / scale
    ca, sa = np.cos(angle), np.sin(angle)
    lx = dx * ca + dy * sa
    ly = -dx * sa + dy * ca
    return lx * facing, ly


def crest(chain, n, toward=(0.0, -1.0)):
    """n points along a chain's outline on the side facing toward (local
    terms): [(x, y, nx, ny, radius)], (x, y) on the axis, (nx, ny) the unit
    normal to that side. For manes along a neck's top or back."""
    out = []
    for k in range(n):
        t = k / max(n - 1, 1)
        i = min(int(t * (len(chain) - 1)), len(chain) - 2)
        u = t * (len(chain) - 1) - i
        (x0, y0, r0), (x1, y1, r1) = chain[i], chain[i + 1]
        tx, ty = x1 - x0, y1 - y0
        l = np.hypot(tx, ty)
        nx, ny = ty / l, -tx / l
        if nx * toward[0] + ny * toward[1] < 0:
            nx, ny = -nx, -ny
        out.append((x0 + tx * u, y0 + ty * u, nx, ny, r0 + (r1 - r0) * u))
    return out


def figure(layout, x, y, scale=1.0, facing=1, blend=8.0, angle=0.0):
    """Everything a figure painter needs: (tf, near, far, lx, ly) with the
    parts melted over blend * scale pixels."""
    near, far = place(layout, x, y, scale, facing, angle)
    near.blend = far.blend = blend * scale
    lx, ly = local_coords(x, y, scale, facing, angle)
    return placer(x, y, scale, facing, angle), near, far, lx, ly


def strands(b, r, root_pts, length, colour, width=2.2, droop=1.0, n_per=6, sway=0.3, alpha=0.85):
    """Hanging hair: from each root, slightly curved strands falling down."""
    for (x, y, dirx, diry) in root_pts:
        for _ in range(n_per):
            ln = length * (0.6 + 0.6 * r.random())
            a = np.arctan2(diry, dirx) + r.normal(0, sway)
            pts = [(x + r.normal(0, 3), y + r.normal(0, 3))]
            cx, cy = pts[0]
            for k in range(4):
                a = a * (1 - 0.25 * droop) + (np.pi / 2) * 0.25 * droop
                cx += np.cos(a) * ln / 4
                cy += np.sin(a) * ln / 4
                pts.append((cx, cy))
            c = rgb(colour) * (0.8 + 0.35 * r.random())
            b.line(pts, width * (0.7 + 0.6 * r.random()), c, alpha)


def tail(cv, r, tf, pts, width, colour, tuft, tuft_length, lean=0.0, n_tuft=12, tuft_width=2.5):
    """A tail along local points pts ending in a hanging tuft of hair."""
    b = Batch()
    b.line([tf(px, py) for px, py in pts], width, rgb(colour), 1)
    ex, ey = tf(*pts[-1])
    strands(b, r, [(ex, ey - 5, lean, 1.0)], tuft_length, tuft, width=tuft_width, droop=0.4,
            n_per=n_tuft, sway=0.2)
    cv.apply(b)

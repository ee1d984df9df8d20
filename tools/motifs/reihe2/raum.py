"""A small ray caster for buildings, vehicles and machines.

Series 2 shows architecture and vehicles, which need true perspective; the
2D tools of motifkit paint them badly. Scenes here are built from analytic
solids (convex hulls, cones and cylinders, ellipsoids, a ground plane) in
world space (y up), cast from a camera at a supersampled resolution, shaded
by the motif itself from a G-buffer, lit with a sun shadow map and reduced
back to the motif size before the painterly finish.

A solid may carry a cut-out (a function of its local face coordinates) so
that lattices, railings and gratings are holes in a surface, not geometry.
"""
import numpy as np

from motifkit import W, H

EPS = 1e-4
INF = np.float32(1e30)


def unit(v):
    v = np.asarray(v, np.float64)
    return v / np.linalg.norm(v, axis=-1, keepdims=True)


def rot_y(a):
    """Rotation about the vertical axis by a radians (x towards -z for a > 0)."""
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]], np.float64)


def rot_x(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]], np.float64)


def rot_z(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]], np.float64)


def frame_from_axis(axis):
    """Rotation whose local y is the given axis."""
    yv = unit(axis)
    helper = np.array([1.0, 0, 0]) if abs(yv[0]) < 0.9 else np.array([0, 0, 1.0])
    xv = unit(np.cross(yv, helper))
    zv = np.cross(xv, yv)
    return np.stack([xv, yv, zv], 1)


# ---------------------------------------------------------------- camera

class Camera:
    """Pinhole camera. shift moves the picture plane up (architecture:
    keep the camera level and verticals vertical, show what is above)."""

    def __init__(self, eye, target, fov=50.0, w=W, h=H, up=(0, 1, 0), shift=(0.0, 0.0), level=False):
        self.eye = np.asarray(eye, np.float64)
        f = np.asarray(target, np.float64) - self.eye
        if level:
            f[1] = 0.0
        self.f = unit(f)
        self.r = unit(np.cross(self.f, up))
        self.u = np.cross(self.r, self.f)
        self.tan = np.tan(np.radians(fov) / 2)
        self.w, self.h = w, h
        self.shift = shift

    def dirs(self, ss, rows=None, cols=None):
        """Unit ray directions for the pixels of the picture at ss times the
        resolution, (h*ss, w*ss, 3) float32, or a window of rows/cols."""
        hh, ww = self.h * ss, self.w * ss
        rows = rows or (0, hh)
        cols = cols or (0, ww)
        py, px = np.mgrid[rows[0]:rows[1], cols[0]:cols[1]].astype(np.float32)
        nx = (px + 0.5 - ww / 2) / (hh / 2) + self.shift[0]
        ny = -(py + 0.5 - hh / 2) / (hh / 2) + self.shift[1]
        d = (self.f[None, None, :] + (nx[..., None] * self.r + ny[..., None] * self.u) * self.tan)
        return (d / np.linalg.norm(d, axis=-1, keepdims=True)).astype(np.float32)

    def project(self, p):
        """World points (n, 3) -> (x, y) in motif pixels and depth along the view."""
        p = np.atleast_2d(np.asarray(p, np.float64)) - self.eye
        z = p @ self.f
        zz = np.where(z > 1e-6, z, 1e-6)
        nx = (p @ self.r) / zz / self.tan - self.shift[0]
        ny = (p @ self.u) / zz / self.tan - self.shift[1]
        x = nx * (self.h / 2) + self.w / 2
        y = -ny * (self.h / 2) + self.h / 2
        return x, y, z

    def mirrored(self, plane_y):
        """The same camera seen in a level mirror at height plane_y."""
        c = Camera.__new__(Camera)
        c.__dict__.update(self.__dict__)
        m = np.array([1.0, -1.0, 1.0])
        c.eye = self.eye * m + np.array([0, 2 * plane_y, 0])
        c.f = self.f * m
        # Every pixel's ray is the mirror image of the original one, so the
        # same pixel sees the reflection of what its own ray would hit.
        c.r = self.r * m
        c.u = self.u * m
        return c


# ---------------------------------------------------------------- solids

class Solid:
    mat = "default"
    tag = 0
    cut = None  # cut(face, u, v) -> bool array: True where there is a hole

    def bounds(self):
        raise NotImplementedError

    def hit(self, o, d):
        """(t, face) for rays o + t d (n, 3); t = INF for a miss."""
        raise NotImplementedError

    def local(self, p):
        return p

    def surface(self, p, face):
        """(normal world (n, 3), local point (n, 3), u, v) at hit points."""
        raise NotImplementedError


class Hull(Solid):
    """Convex solid: intersection of half-spaces n . p <= c."""

    def __init__(self, normals, offsets, mat="default", tag=0, cut=None, corners=None,
                 uv_scale=1.0):
        self.n = np.asarray(normals, np.float64)
        self.c = np.asarray(offsets, np.float64)
        self.mat, self.tag, self.cut = mat, tag, cut
        self.corners = corners
        # Face coordinates: two tangents per face.
        tus, tvs = [], []
        for nv in self.n:
            if abs(nv[1]) > 0.95:
                tu = np.array([1.0, 0, 0])
            else:
                tu = unit(np.cross([0, 1.0, 0], nv))
            tv = np.cross(nv, tu)
            tus.append(tu)
            tvs.append(tv)
        self.tu = np.array(tus)
        self.tv = np.array(tvs)
        self.uv_scale = uv_scale

    def bounds(self):
        p = np.asarray(self.corners)
        return p.min(0), p.max(0)

    def hit(self, o, d):
        n = self.n.astype(np.float32)
        den = d @ n.T                      # (k, planes)
        num = self.c.astype(np.float32)[None, :] - o @ n.T
        with np.errstate(divide="ignore", invalid="ignore"):
            tt = num / den
        enter = np.where(den < 0, tt, -INF)
        exit_ = np.where(den > 0, tt, INF)
        # Parallel to a plane and outside it: no hit at all.
        outside = (den == 0) & (num < 0)
        t0 = enter.max(1)
        f0 = enter.argmax(1)
        t1 = exit_.min(1)
        f1 = exit_.argmin(1)
        ok = (t0 <= t1) & (t1 > EPS) & ~outside.any(1)
        t = np.where(ok & (t0 > EPS), t0, INF).astype(np.float32)
        face = f0
        if self.cut is not None:
            sel = t < INF
            if sel.any():
                p = o[sel] + d[sel] * t[sel, None] if o.shape[0] > 1 else o + d[sel] * t[sel, None]
                u, v = self._uv(p, f0[sel])
                holed = self.cut(f0[sel], u, v)
                # Through a hole: try the far side of the solid.
                p1 = o[sel] + d[sel] * t1[sel, None] if o.shape[0] > 1 else o + d[sel] * t1[sel, None]
                u1, v1 = self._uv(p1, f1[sel])
                holed1 = self.cut(f1[sel], u1, v1)
                ts = t[sel]
                fs = face[sel]
                ts = np.where(holed, np.where(holed1, INF, t1[sel]), ts)
                fs = np.where(holed, f1[sel], fs)
                t[sel] = ts
                face = face.copy()
                face[sel] = fs
        return t, face

    origin = np.zeros(3)

    def _uv(self, p, face):
        q = p - self.origin.astype(p.dtype)
        u = np.einsum("ij,ij->i", q, self.tu[face]) * self.uv_scale
        v = np.einsum("ij,ij->i", q, self.tv[face]) * self.uv_scale
        return u.astype(np.float32), v.astype(np.float32)

    def surface(self, p, face):
        nrm = self.n[face]
        # A ray that passed through a hole sees the inside of the far face.
        u, v = self._uv(p, face)
        return nrm.astype(np.float32), p, u, v


def hull(points, mat="default", tag=0, cut=None, uv_scale=1.0):
    """Convex hull of a few points: every plane through three of them that
    has all points on one side bounds the solid."""
    p = np.asarray(points, np.float64)
    k = len(p)
    scale = np.abs(p - p.mean(0)).max() + 1e-9
    ii, jj, mm = np.array([(i, j, m) for i in range(k) for j in range(i + 1, k) for m in range(j + 1, k)]).T
    nv = np.cross(p[jj] - p[ii], p[mm] - p[ii])
    ln = np.linalg.norm(nv, axis=1)
    ok = ln > 1e-9 * scale * scale
    nv = nv[ok] / ln[ok, None]
    ii = ii[ok]
    c = (nv * p[ii]).sum(1)
    side = p @ nv.T - c[None, :]              # (points, planes)
    tol = 1e-7 * scale
    below = (side <= tol).all(0)
    above = (side >= -tol).all(0)
    keep = below | above
    nv = np.where(above[:, None], -nv, nv)[keep]
    c = np.where(above, -c, c)[keep]
    # One plane for each face, however many triples lie in it.
    key = np.round(np.hstack([nv, c[:, None] / scale]) * 1e5).astype(np.int64)
    _, first = np.unique(key, axis=0, return_index=True)
    first.sort()
    return Hull(nv[first], c[first], mat, tag, cut, corners=p, uv_scale=uv_scale)


def box(center, size, yaw=0.0, mat="default", tag=0, cut=None, R=None, local_uv=False):
    """Box of size (sx, sy, sz) around center, turned by yaw about y (or by
    the rotation R). With local_uv the face coordinates run along the box's
    own axes from its centre (for cut-outs in turned boxes): on the faces
    across local axis a, u follows axis a+1 and v axis a+2."""
    cx, cy, cz = center
    hx, hy, hz = np.asarray(size, np.float64) / 2
    R = rot_y(yaw) if R is None else R
    pts = [R @ np.array([sx * hx, sy * hy, sz * hz]) + center
           for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    normals, offs = [], []
    for axis in range(3):
        for sgn in (-1, 1):
            nv = R[:, axis] * sgn
            normals.append(nv)
            offs.append(nv @ np.asarray(center, np.float64) + (hx, hy, hz)[axis])
    b = Hull(normals, offs, mat, tag, cut, corners=np.array(pts))
    if local_uv:
        b.origin = np.asarray(center, np.float64)
        b.tu = np.array([R[:, (a + 1) % 3] for a in range(3) for _ in (0, 1)])
        b.tv = np.array([R[:, (a + 2) % 3] for a in range(3) for _ in (0, 1)])
    b.center = np.asarray(center, np.float64)
    b.R = R
    b.half = np.array([hx, hy, hz])
    return b


def prism(poly, y0, y1, mat="default", tag=0, cut=None, R=np.eye(3), origin=(0, 0, 0)):
    """Upright prism of a convex polygon [(x, z), ...] from y0 to y1, then
    turned by R and moved to origin."""
    pts = []
    for x, z in poly:
        pts.append(R @ np.array([x, y0, z]) + origin)
        pts.append(R @ np.array([x, y1, z]) + origin)
    return hull(pts, mat, tag, cut)


class Cone(Solid):
    """Capped frustum along local y from y0 (radius r0) to y1 (radius r1);
    a cylinder when r0 == r1, a cone when r1 == 0."""

    def __init__(self, base, axis, length, r0, r1=None, mat="default", tag=0, cut=None, caps=True):
        self.R = frame_from_axis(axis)
        self.o = np.asarray(base, np.float64)
        self.len = float(length)
        self.r0 = float(r0)
        self.r1 = float(r0 if r1 is None else r1)
        self.mat, self.tag, self.cut, self.caps = mat, tag, cut, caps

    def bounds(self):
        rm = max(self.r0, self.r1)
        pts = []
        for y, r in ((0, rm), (self.len, rm)):
            for sx in (-1, 1):
                for sz in (-1, 1):
                    pts.append(self.R @ np.array([sx * r, y, sz * r]) + self.o)
        p = np.array(pts)
        return p.min(0), p.max(0)

    def local(self, p):
        return (p - self.o) @ self.R

    def hit(self, o, d):
        R = self.R.astype(np.float32)
        lo = (o - self.o.astype(np.float32)) @ R
        ld = d @ R
        if lo.shape[0] == 1:
            lo = np.broadcast_to(lo, ld.shape)
        k = (self.r1 - self.r0) / self.len
        a = self.r0
        ox, oy, oz = lo[:, 0], lo[:, 1], lo[:, 2]
        dx, dy, dz = ld[:, 0], ld[:, 1], ld[:, 2]
        ry = a + k * oy
        A = dx * dx + dz * dz - k * k * dy * dy
        B = 2 * (ox * dx + oz * dz - k * ry * dy)
        C = ox * ox + oz * oz - ry * ry
        disc = B * B - 4 * A * C
        best = np.full(ox.shape, INF, np.float32)
        face = np.zeros(ox.shape, np.int64)
        good = (disc >= 0) & (np.abs(A) > 1e-12)
        sq = np.sqrt(np.where(good, disc, 0))
        with np.errstate(divide="ignore", invalid="ignore"):
            roots = [(-B - sq) / (2 * A), (-B + sq) / (2 * A)]
        cand = []
        for tr in roots:
            yy = oy + tr * dy
            okr = good & (tr > EPS) & (yy >= 0) & (yy <= self.len) & (a + k * yy >= 0)
            cand.append((np.where(okr, tr, INF), 0))
        if self.caps:
            with np.errstate(divide="ignore", invalid="ignore"):
                for fy, rad, fid in ((0.0, self.r0, 1), (self.len, self.r1, 2)):
                    if rad <= 0:
                        continue
                    tc = (fy - oy) / dy
                    xx = ox + tc * dx
                    zz = oz + tc * dz
                    okc = (tc > EPS) & (xx * xx + zz * zz <= rad * rad)
                    cand.append((np.where(okc, tc, INF), fid))
        for tc, fid in cand:
            tc = np.nan_to_num(tc, nan=INF, posinf=INF).astype(np.float32)
            if self.cut is not None:
                sel = tc < INF
                if sel.any():
                    p = lo[sel] + ld[sel] * tc[sel, None]
                    u, v = self._uv(p, fid)
                    hole = self.cut(np.full(sel.sum(), fid), u, v)
                    tcs = tc[sel]
                    tcs[hole] = INF
                    tc = tc.copy()
                    tc[sel] = tcs
            closer = tc < best
            best = np.where(closer, tc, best)
            face = np.where(closer, fid, face)
        return best, face

    def _uv(self, lp, fid):
        ang = np.arctan2(lp[:, 2], lp[:, 0])
        if np.isscalar(fid) and fid != 0:
            return lp[:, 0].astype(np.float32), lp[:, 2].astype(np.float32)
        return ang.astype(np.float32), lp[:, 1].astype(np.float32)

    def surface(self, p, face):
        lp = self.local(p)
        k = (self.r1 - self.r0) / self.len
        ry = self.r0 + k * lp[:, 1]
        n_side = np.stack([lp[:, 0], -ry * k, lp[:, 2]], 1)
        n_side /= np.linalg.norm(n_side, axis=1, keepdims=True) + 1e-9
        n_loc = np.where((face == 1)[:, None], [0, -1.0, 0],
                         np.where((face == 2)[:, None], [0, 1.0, 0], n_side))
        nrm = n_loc @ self.R.T
        ang = np.arctan2(lp[:, 2], lp[:, 0])
        u = np.where(face == 0, ang, lp[:, 0])
        v = np.where(face == 0, lp[:, 1], lp[:, 2])
        return nrm.astype(np.float32), lp, u.astype(np.float32), v.astype(np.float32)


def cylinder(base, axis, length, r, **kw):
    return Cone(base, axis, length, r, r, **kw)


class Ellipsoid(Solid):
    def __init__(self, center, radii, R=np.eye(3), mat="default", tag=0, cut=None, clip_y=None):
        self.o = np.asarray(center, np.float64)
        self.rad = np.asarray(radii, np.float64)
        self.R = np.asarray(R, np.float64)
        self.mat, self.tag, self.cut = mat, tag, cut
        self.clip_y = clip_y  # keep only the part above this local y (domes)

    def bounds(self):
        rm = self.rad.max()
        return self.o - rm, self.o + rm

    def local(self, p):
        return (p - self.o) @ self.R

    def hit(self, o, d):
        R = self.R.astype(np.float32)
        s = self.rad.astype(np.float32)
        lo = ((o - self.o.astype(np.float32)) @ R) / s
        ld = (d @ R) / s
        if lo.shape[0] == 1:
            lo = np.broadcast_to(lo, ld.shape)
        A = (ld * ld).sum(1)
        B = 2 * (lo * ld).sum(1)
        C = (lo * lo).sum(1) - 1
        disc = B * B - 4 * A * C
        good = disc >= 0
        sq = np.sqrt(np.where(good, disc, 0))
        t0 = (-B - sq) / (2 * A)
        t1 = (-B + sq) / (2 * A)
        best = np.full(A.shape, INF, np.float32)
        for tr in (t1, t0):
            okr = good & (tr > EPS)
            if self.clip_y is not None:
                okr &= (lo[:, 1] + tr * ld[:, 1]) * s[1] >= self.clip_y
            if self.cut is not None and okr.any():
                lp = (lo[okr] + ld[okr] * tr[okr, None]) * s
                u, v = self._uv(lp)
                hole = self.cut(np.zeros(len(u), np.int64), u, v)
                tmp = okr[okr]
                tmp[hole] = False
                okr = okr.copy()
                okr[okr] = tmp
            best = np.where(okr & (tr < best), tr, best)
        return best.astype(np.float32), np.zeros(A.shape, np.int64)

    def _uv(self, lp):
        ang = np.arctan2(lp[:, 2], lp[:, 0])
        return ang.astype(np.float32), lp[:, 1].astype(np.float32)

    def surface(self, p, face):
        lp = self.local(p)
        n_loc = lp / (self.rad ** 2)
        n_loc /= np.linalg.norm(n_loc, axis=1, keepdims=True) + 1e-12
        u, v = self._uv(lp)
        return (n_loc @ self.R.T).astype(np.float32), lp, u, v


class Ground(Solid):
    """The level plane y = height, seen from above."""

    def __init__(self, height=0.0, mat="ground", tag=0):
        self.y = float(height)
        self.mat, self.tag, self.cut = mat, tag, None

    def bounds(self):
        return None

    def hit(self, o, d):
        oy = o[:, 1] if o.shape[0] > 1 else o[0, 1]
        with np.errstate(divide="ignore", invalid="ignore"):
            t = (self.y - oy) / d[:, 1]
        t = np.where((t > EPS) & np.isfinite(t), t, INF).astype(np.float32)
        return t, np.zeros(len(t), np.int64)

    def surface(self, p, face):
        nrm = np.zeros_like(p, dtype=np.float32)
        nrm[:, 1] = 1
        return nrm, p, p[:, 0].astype(np.float32), p[:, 2].astype(np.float32)


# ---------------------------------------------------------------- casting

class GBuffer:
    """What the camera sees per supersampled pixel."""

    def __init__(self, h, w):
        self.h, self.w = h, w
        self.t = np.full((h, w), INF, np.float32)
        self.prim = np.full((h, w), -1, np.int32)
        self.face = np.zeros((h, w), np.int32)

    def finish(self, solids, cam_eye, dirs):
        h, w = self.h, self.w
        self.hit = self.prim >= 0
        self.pos = np.zeros((h, w, 3), np.float32)
        self.n = np.zeros((h, w, 3), np.float32)
        self.lp = np.zeros((h, w, 3), np.float32)
        self.u = np.zeros((h, w), np.float32)
        self.v = np.zeros((h, w), np.float32)
        self.dirs = dirs
        tt = np.where(self.hit, self.t, 0)
        self.pos = (cam_eye[None, None, :] + dirs * tt[..., None]).astype(np.float32)
        for i, s in enumerate(solids):
            sel = self.prim == i
            if not sel.any():
                continue
            nrm, lp, u, v = s.surface(self.pos[sel].astype(np.float64), self.face[sel])
            self.n[sel] = nrm
            self.lp[sel] = lp
            self.u[sel] = u
            self.v[sel] = v
        # Seen from behind (a hole showed the far face): face the viewer.
        back = (self.n * dirs).sum(-1) > 0
        self.n[back] *= -1
        self.solids = solids
        self.mats = np.array([s.mat for s in solids] + ["sky"])
        self.tags = np.array([s.tag for s in solids] + [0])

    def blank(self):
        """A black picture of the cast's size, to paint albedo into."""
        return np.zeros((self.h, self.w, 3), np.float32)

    def mask(self, *mats):
        """Pixels whose solid has one of the materials."""
        ids = [i for i, s in enumerate(self.solids) if s.mat in mats]
        return np.isin(self.prim, ids)

    def tag(self):
        return self.tags[self.prim]


CHUNK = 1 << 19  # rays per call of a solid's hit test, to bound memory


def hit_chunked(solid, o, d):
    """solid.hit over many rays in chunks; o is (1, 3) or one origin per ray."""
    n = len(d)
    if n <= CHUNK:
        return solid.hit(o, d)
    t = np.empty(n, np.float32)
    f = np.empty(n, np.int64)
    for a in range(0, n, CHUNK):
        b = min(n, a + CHUNK)
        oo = o if len(o) == 1 else o[a:b]
        t[a:b], f[a:b] = solid.hit(oo, d[a:b])
    return t, f


def _rect(solid, cam, ss, hh, ww, margin=4):
    b = solid.bounds()
    if b is None:
        return 0, hh, 0, ww
    lo, hi = b
    pts = np.array([[x, y, z] for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])])
    x, y, z = cam.project(pts)
    if (z <= 1e-3).any():
        return 0, hh, 0, ww
    x0 = int(max(0, np.floor(x.min() * ss) - margin))
    x1 = int(min(ww, np.ceil(x.max() * ss) + margin))
    y0 = int(max(0, np.floor(y.min() * ss) - margin))
    y1 = int(min(hh, np.ceil(y.max() * ss) + margin))
    return y0, y1, x0, x1


def cast(solids, cam, ss=2):
    """Cast the camera's rays against the solids: a finished GBuffer."""
    hh, ww = cam.h * ss, cam.w * ss
    dirs = cam.dirs(ss)
    g = GBuffer(hh, ww)
    eye = cam.eye.astype(np.float32)[None, :]
    for i, s in enumerate(solids):
        y0, y1, x0, x1 = _rect(s, cam, ss, hh, ww)
        if y0 >= y1 or x0 >= x1:
            continue
        d = dirs[y0:y1, x0:x1].reshape(-1, 3)
        t, face = hit_chunked(s, eye, d)
        t = t.reshape(y1 - y0, x1 - x0)
        face = face.reshape(y1 - y0, x1 - x0)
        tb = g.t[y0:y1, x0:x1]
        closer = t < tb
        tb[closer] = t[closer]
        g.prim[y0:y1, x0:x1][closer] = i
        g.face[y0:y1, x0:x1][closer] = face[closer]
    g.finish(solids, cam.eye.astype(np.float32), dirs)
    return g


class SunMap:
    """Orthographic depth map from the sun for shadows."""

    def __init__(self, solids, sun_dir, lo, hi, res=2048, skip=()):
        """sun_dir: direction towards the sun; lo/hi: world box to cover.
        skip: materials that cast no shadow (the ground, the sky dome)."""
        self.l = unit(sun_dir)
        up = np.array([0, 1.0, 0]) if abs(self.l[1]) < 0.95 else np.array([1.0, 0, 0])
        self.a = unit(np.cross(up, self.l))
        self.b = np.cross(self.l, self.a)
        corners = np.array([[x, y, z] for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])])
        pa, pb, pl = corners @ self.a, corners @ self.b, corners @ self.l
        self.a0, self.a1 = pa.min(), pa.max()
        self.b0, self.b1 = pb.min(), pb.max()
        self.top = pl.max() + 1.0
        self.res = res
        self.sa = (self.a1 - self.a0) / res
        self.sb = (self.b1 - self.b0) / res
        ii, jj = np.mgrid[0:res, 0:res].astype(np.float64)  # rows along b, columns along a
        org = (self.a0 + (jj + 0.5) * self.sa)[..., None] * self.a \
            + (self.b0 + (ii + 0.5) * self.sb)[..., None] * self.b + self.top * self.l
        self.depth = np.full((res, res), INF, np.float32)
        dvec = (-self.l).astype(np.float32)
        for s in solids:
            if s.mat in skip:
                continue
            bnd = s.bounds()
            if bnd is None:
                r0, r1, c0, c1 = 0, res, 0, res
            else:
                blo, bhi = bnd
                pts = np.array([[x, y, z] for x in (blo[0], bhi[0]) for y in (blo[1], bhi[1]) for z in (blo[2], bhi[2])])
                ja = (pts @ self.a - self.a0) / self.sa
                ib = (pts @ self.b - self.b0) / self.sb
                c0, c1 = int(max(0, ja.min() - 2)), int(min(res, ja.max() + 3))
                r0, r1 = int(max(0, ib.min() - 2)), int(min(res, ib.max() + 3))
            if r0 >= r1 or c0 >= c1:
                continue
            o = org[r0:r1, c0:c1].reshape(-1, 3).astype(np.float32)
            d = np.broadcast_to(dvec, o.shape)
            t, _ = hit_chunked(s, o, np.ascontiguousarray(d))
            t = t.reshape(r1 - r0, c1 - c0)
            blk = self.depth[r0:r1, c0:c1]
            np.minimum(blk, t, out=blk)

    def lit(self, p, n=None, bias=0.03, offset=None, soft=1.5):
        """0 (shadow) .. 1 (sun) for world points p (..., 3); with normals n
        the points are pushed off their surface first (no self-shadowing)."""
        shp = p.shape[:-1]
        q = p.reshape(-1, 3).astype(np.float64)
        if n is not None:
            off = 2.5 * max(self.sa, self.sb) if offset is None else offset
            q = q + n.reshape(-1, 3).astype(np.float64) * off
        ja = (q @ self.a - self.a0) / self.sa - 0.5
        ib = (q @ self.b - self.b0) / self.sb - 0.5
        dl = self.top - q @ self.l
        out = np.zeros(len(q), np.float32)
        offs = [(-soft, -soft), (0, -soft), (soft, -soft), (-soft, 0), (0, 0), (soft, 0),
                (-soft, soft), (0, soft), (soft, soft)]
        for oa, ob in offs:
            jx = np.clip(np.round(ja + oa).astype(np.int64), 0, self.res - 1)
            iy = np.clip(np.round(ib + ob).astype(np.int64), 0, self.res - 1)
            out += (self.depth[iy, jx] >= dl - bias)
        out /= len(offs)
        return out.reshape(shp)


def reduce(img, ss):
    """Box-filter a supersampled picture or field back to motif size."""
    if ss == 1:
        return img
    h, w = img.shape[:2]
    if img.ndim == 2:
        return img.reshape(h // ss, ss, w // ss, ss).mean((1, 3)).astype(np.float32)
    return img.reshape(h // ss, ss, w // ss, ss, -1).mean((1, 3)).astype(np.float32)


def lambert(n, sun):
    return np.clip((n * unit(sun).astype(np.float32)).sum(-1), 0, 1)


def sky_light(n):
    """How much of the sky a surface sees (1 facing up, 0 facing down)."""
    return 0.5 + 0.5 * n[..., 1]


def crease_shade(g, radius=6, strength=2.5):
    """Cheap ambient occlusion: a pixel that lies further away than its
    neighbourhood sits in a corner or under an edge and gets less sky."""
    from motifkit import blur
    t = np.where(g.hit, g.t, np.float32(1e4))
    lt = np.log(t)
    near = blur(lt, radius)
    return np.clip(1 - (lt - near) * strength, 0.35, 1).astype(np.float32)


def light(g, albedo, sun, lit, sun_col=(1.0, 0.95, 0.85), sky_col=(0.55, 0.65, 0.85),
          ground_col=(0.35, 0.33, 0.25), ao=None, wrap=0.0):
    """Sunlight with shadows plus light from the sky and the ground."""
    s = unit(sun).astype(np.float32)
    nd = np.clip(((g.n * s).sum(-1) + wrap) / (1 + wrap), 0, 1) * lit
    sk = sky_light(g.n)
    amb = np.asarray(sky_col, np.float32) * sk[..., None] + np.asarray(ground_col, np.float32) * (1 - sk)[..., None]
    if ao is not None:
        amb = amb * ao[..., None]
    return albedo * (np.asarray(sun_col, np.float32) * nd[..., None] + amb)


def rect_uv(u, v, u0, u1, v0, v1):
    """Inside a rectangle of face coordinates, and the local (0..1) position."""
    inside = (u >= u0) & (u <= u1) & (v >= v0) & (v <= v1)
    return inside, (u - u0) / (u1 - u0), (v - v0) / (v1 - v0)


def upsample(img, ss):
    """Nearest enlargement of a motif-size picture to the cast resolution."""
    return np.repeat(np.repeat(img, ss, 0), ss, 1) if ss > 1 else img


def mirror_image(solids, cam, ss, shade_fn, sky_img, plane_y=0.0, skip=("water",)):
    """What level water at plane_y mirrors, per pixel of the cast: the
    solids seen by the mirrored camera, shaded by shade_fn(gbuffer), and
    the sky picture flipped about the horizon where they see nothing.
    Needs a level camera (Camera(level=True))."""
    mc = cam.mirrored(plane_y)
    keep = [s for s in solids if s.mat not in skip]
    g = cast(keep, mc, ss)
    col = shade_fn(g)
    sky_hi = upsample(sky_img, ss)
    hh = g.h
    rows = np.clip(np.round(hh * (1 + cam.shift[1]) - 1 - np.arange(hh)), 0, hh - 1).astype(np.int64)
    return np.where(g.hit[..., None], col, sky_hi[rows]).astype(np.float32)


def horizon_row(cam):
    """Screen row (motif pixels) of the horizon for a level camera."""
    return cam.h / 2 * (1 + cam.shift[1])


def tree(x, z, height, crown, rng, mat="leaves", trunk_mat="bark", tag=0, lumps=9, squash=0.8):
    """A broadleaf tree: a trunk and a crown of lumpy ellipsoids."""
    out = [Cone((x, 0, z), (0, 1, 0), height * 0.6, crown * 0.09, crown * 0.06, mat=trunk_mat, tag=tag)]
    cy = height - crown * squash
    for k in range(lumps):
        a = rng.random() * 2 * np.pi
        rr = crown * 0.7 * np.sqrt(rng.random())
        py = cy + rng.normal(0, crown * 0.3)
        s = crown * (0.3 + 0.35 * rng.random())
        out.append(Ellipsoid((x + np.cos(a) * rr, py, z + np.sin(a) * rr), (s, s * squash, s), mat=mat, tag=tag))
    out.append(Ellipsoid((x, cy, z), (crown * 0.7, crown * 0.7 * squash, crown * 0.7), mat=mat, tag=tag))
    # Boughs from the trunk into the crown.
    for k in range(4):
        a = rng.random() * 2 * np.pi
        top = np.array([x + np.cos(a) * crown * 0.6, cy + crown * 0.1, z + np.sin(a) * crown * 0.6])
        base = np.array([x, height * 0.45, z])
        out.append(Cone(base, top - base, np.linalg.norm(top - base), crown * 0.05, crown * 0.025,
                        mat=trunk_mat, tag=tag))
    return out


def leaf_normals(g, mask, seed, scale=0.5, amount=0.9):
    """Bumpy normals for foliage: clumps of leaves turned every way."""
    from motifkit import noise
    p = g.pos
    nx = noise.fbm(seed, 1.0, 3, x=p[..., 0] / scale + p[..., 2] / scale * 0.7, y=p[..., 1] / scale) - 0.5
    ny = noise.fbm(seed + 1, 1.0, 3, x=p[..., 2] / scale + p[..., 0] / scale * 0.3, y=p[..., 1] / scale) - 0.5
    n = g.n.copy()
    n[..., 0] += nx * amount * 2
    n[..., 1] += ny * amount * 2
    n /= np.linalg.norm(n, axis=-1, keepdims=True) + 1e-9
    g.n = np.where(mask[..., None], n, g.n).astype(np.float32)


# ---------------------------------------------------------------- distance fields

def sd_round_box(p, c, half, r):
    q = np.abs(p - np.asarray(c, np.float32)) - (np.asarray(half, np.float32) - r)
    return (np.linalg.norm(np.maximum(q, 0), axis=-1) + np.minimum(q.max(-1), 0) - r).astype(np.float32)


def sd_capsule(p, a, b, r):
    a = np.asarray(a, np.float32)
    b = np.asarray(b, np.float32)
    pa = p - a
    ba = b - a
    h = np.clip((pa @ ba) / float(ba @ ba), 0, 1)
    return (np.linalg.norm(pa - h[:, None] * ba, axis=-1) - r).astype(np.float32)


def sd_cyl_z(p, cx, cy, r, hz):
    """Cylinder along z through (cx, cy), radius r, half length hz."""
    d = np.stack([np.hypot(p[:, 0] - cx, p[:, 1] - cy) - r, np.abs(p[:, 2]) - hz], -1)
    return (np.minimum(d.max(-1), 0) + np.linalg.norm(np.maximum(d, 0), axis=-1)).astype(np.float32)


def sd_ellipsoid(p, c, rad):
    q = (p - np.asarray(c, np.float32)) / np.asarray(rad, np.float32)
    k0 = np.linalg.norm(q, axis=-1)
    k1 = np.linalg.norm(q / np.asarray(rad, np.float32), axis=-1)
    return (k0 * (k0 - 1) / np.maximum(k1, 1e-6)).astype(np.float32)


def sd_planes(p, planes, r=0.0):
    """Rounded convex solid from planes (n, c): max of n . p - c, less r."""
    d = np.full(len(p), -1e9, np.float32)
    for nv, c in planes:
        nv = np.asarray(nv, np.float32)
        nv = nv / np.linalg.norm(nv)
        d = np.maximum(d, p @ nv - c)
    return d - r


def smin_(a, b, k):
    h = np.clip(0.5 + 0.5 * (b - a) / k, 0, 1)
    return b + (a - b) * h - k * h * (1 - h)


def smax_(a, b, k):
    return -smin_(-a, -b, k)


class Field(Solid):
    """A solid given by a signed distance function, found by sphere
    tracing inside its bounding box. sdf(p (n, 3)) -> d (n,); parts(p) ->
    an int label per point for materials (optional)."""

    def __init__(self, sdf, lo, hi, mat="default", tag=0, parts=None, steps=140, eps=0.0015):
        self.sdf, self.lo, self.hi = sdf, np.asarray(lo, np.float64), np.asarray(hi, np.float64)
        self.mat, self.tag, self.cut = mat, tag, None
        self.parts = parts
        self.steps, self.eps = steps, eps

    def bounds(self):
        return self.lo, self.hi

    def hit(self, o, d):
        n = len(d)
        o = np.broadcast_to(o, d.shape).astype(np.float32)
        with np.errstate(divide="ignore", invalid="ignore"):
            inv = 1.0 / d
            t0 = (self.lo.astype(np.float32) - o) * inv
            t1 = (self.hi.astype(np.float32) - o) * inv
        tmin = np.nanmax(np.minimum(t0, t1), 1)
        tmax = np.nanmin(np.maximum(t0, t1), 1)
        t = np.full(n, INF, np.float32)
        act = np.nonzero((tmax > np.maximum(tmin, 0)))[0]
        tc = np.maximum(tmin[act], 0).astype(np.float32) + 1e-4
        te = tmax[act]
        for _ in range(self.steps):
            if len(act) == 0:
                break
            p = o[act] + d[act] * tc[:, None]
            dist = self.sdf(p)
            done = dist < self.eps * (1 + tc * 0.5)
            t[act[done]] = tc[done]
            tc = tc + np.maximum(dist, self.eps * 0.5) * 0.85
            keep = ~done & (tc < te)
            act, tc, te = act[keep], tc[keep], te[keep]
        return t, np.zeros(n, np.int64)

    def surface(self, p, face):
        p = p.astype(np.float32)
        e = 0.0008
        nrm = np.stack([self.sdf(p + [e, 0, 0]) - self.sdf(p - [e, 0, 0]),
                        self.sdf(p + [0, e, 0]) - self.sdf(p - [0, e, 0]),
                        self.sdf(p + [0, 0, e]) - self.sdf(p - [0, 0, e])], -1)
        nrm /= np.linalg.norm(nrm, axis=-1, keepdims=True) + 1e-12
        lab = self.parts(p) if self.parts is not None else np.zeros(len(p), np.float32)
        return nrm.astype(np.float32), p, lab.astype(np.float32), p[:, 1]


def env_reflect(g, sky_fn, ground_col, horizon_soft=0.02):
    """What a glossy surface mirrors: sky_fn(direction (..., 3)) above the
    horizon, the ground colour below it."""
    d = g.dirs
    n = g.n
    r = d - 2 * (d * n).sum(-1, keepdims=True) * n
    up = r[..., 1]
    sky = sky_fn(r)
    t = np.clip(up / horizon_soft * 0.5 + 0.5, 0, 1)[..., None]
    return (np.asarray(ground_col, np.float32) * (1 - t) + sky * t).astype(np.float32), r


# ---------------------------------------------------------------- shading steps every scene shares

def sunlit(g, alb, sun, lo, hi, res=3072, skip=(), ao=(6, 2.5), **light_kw):
    """Sun with shadows cast by every solid whose material is not in skip
    (over the world box lo..hi), light from the sky and the ground, and
    crease shading. Returns (colour, how lit each pixel is)."""
    sun_map = SunMap([s for s in g.solids if s.mat not in skip], sun, lo, hi, res)
    lit = sun_map.lit(g.pos, g.n)
    col = light(g, alb, sun, lit, ao=crease_shade(g, *ao), **light_kw)
    return col, lit


def reflected(g):
    """Directions of the view rays mirrored at the surfaces."""
    d = g.dirs
    return d - 2 * (d * g.n).sum(-1, keepdims=True) * g.n


def sun_glint(g, sun, power):
    """0..1: how close the mirrored view ray comes to the sun."""
    return np.clip((reflected(g) * unit(sun).astype(np.float32)).sum(-1), 0, 1) ** power


def air(g, col, dist, colour, most):
    """Aerial perspective: far surfaces fade towards the colour of the air."""
    from motifkit import lerp, rgb
    hz = 1 - np.exp(-np.where(g.hit, g.t, 1e4) / dist)
    return lerp(col, rgb(colour), np.clip(hz, 0, most)).astype(np.float32)


def finish(g, col, back, ss, far=None):
    """The cast reduced to motif size over a painted backdrop; with far, the
    ground (solid 0) beyond that distance gives way to the backdrop too."""
    hit = g.hit if far is None else g.hit & ~((g.prim == 0) & (g.t > far))
    img = np.where(hit[..., None], col, upsample(back, ss))
    return reduce(img.astype(np.float32), ss)


def mask_image(g, ss, *mats):
    """Coverage of some materials at motif size (for brush work after the cast)."""
    return reduce(g.mask(*mats).astype(np.float32), ss)


def foliage(g, alb, seed, mats, clump, bump, stops, scale=3.0, feature=1.5):
    """Leaves and clipped hedges: bumpy clumps coloured by a ramp (stops)."""
    from motifkit import noise, ramp
    m = g.mask(*mats)
    leaf_normals(g, m, seed, clump, bump)
    p = g.pos
    tone = noise.fbm(seed + 1, feature, 4, x=p[..., 0] * scale + p[..., 2] * 0.5, y=p[..., 1] * scale + p[..., 2])
    alb[m] = ramp(tone, stops)[m]

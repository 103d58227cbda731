"""Independent reference values for the geometry tests, computed with numpy
and scipy. Reads one case per line ("kind v1 v2 ..."), writes one answer per
line: the count of values that follow, then the values."""
import sys

import numpy as np
from scipy.interpolate import BSpline
from scipy.spatial.transform import Rotation
from scipy.special import comb


def line_line(v):
    a0, a1, b0, b1 = np.array(v[0:2]), np.array(v[2:4]), np.array(v[4:6]), np.array(v[6:8])
    m = np.column_stack([a1 - a0, -(b1 - b0)])
    if abs(np.linalg.det(m)) < 1e-6:
        return []
    t, _ = np.linalg.solve(m, b0 - a0)
    return list(a0 + t * (a1 - a0))


def foot(v, dim):
    s, e, p = np.array(v[0:dim]), np.array(v[dim:2 * dim]), np.array(v[2 * dim:3 * dim])
    d = e - s
    f = s + np.dot(p - s, d) / np.dot(d, d) * d
    return list(f) + [float(np.linalg.norm(p - f))]


def near3(v):
    a0, a1, b0, b1 = (np.array(v[i:i + 3]) for i in (0, 3, 6, 9))
    m = np.column_stack([a1 - a0, -(b1 - b0)])
    (s, _), *_ = np.linalg.lstsq(m, b0 - a0, rcond=None)
    return [s]


def circle_line(v):
    c, r = np.array(v[0:2]), v[2]
    s, e = np.array(v[3:5]), np.array(v[5:7])
    d = e - s
    f = s - c
    roots = np.roots([d @ d, 2 * f @ d, f @ f - r * r])
    pts = []
    for t in roots:
        if abs(t.imag) < 1e-12:
            pts += list(s + t.real * d)
    return pts


def circle_circle(v):
    # The intersections are the roots of the circle equations' difference (a
    # line) with the first circle.
    c1, r1, c2, r2 = np.array(v[0:2]), v[2], np.array(v[3:5]), v[5]
    n = 2 * (c2 - c1)
    k = r1 * r1 - r2 * r2 - c1 @ c1 + c2 @ c2
    p0 = n * k / (n @ n)
    d = np.array([-n[1], n[0]])
    return circle_line([c1[0], c1[1], r1, p0[0], p0[1], p0[0] + d[0], p0[1] + d[1]])


def plane_line(v):
    p1, p2, p3, s, e = (np.array(v[i:i + 3]) for i in (0, 3, 6, 9, 12))
    n = np.cross(p2 - p1, p3 - p1)
    t = n @ (p1 - s) / (n @ (e - s))
    return list(s + t * (e - s))


def circle3(v):
    p = [np.array(v[i:i + 2]) for i in (0, 2, 4)]
    m = 2 * np.array([p[1] - p[0], p[2] - p[0]])
    rhs = np.array([p[1] @ p[1] - p[0] @ p[0], p[2] @ p[2] - p[0] @ p[0]])
    c = np.linalg.solve(m, rhs)
    return list(c) + [float(np.linalg.norm(p[0] - c))]


def transform(v):
    m = np.array(v[0:16]).reshape(4, 4)
    r = (np.array(v[16:19] + [1.0]) @ m)[0:3]
    if m[2, 3] != 0:
        # w comes from the transformed coordinates, not the incoming ones.
        r = r / (r @ m[0:3, 3] + m[3, 3])
    return list(r)


def quat(v):  # w first
    return Rotation.from_quat([v[1], v[2], v[3], v[0]])


def quat_out(r):
    x, y, z, w = r.as_quat()
    return [w, x, y, z] if w >= 0 else [-w, -x, -y, -z]


def ellipse_point(v):
    cx, cy, a, ratio, rot, ang = v
    b = a * ratio
    dx, dy = np.cos(ang - rot), np.sin(ang - rot)
    t = 1 / np.sqrt((dx / a) ** 2 + (dy / b) ** 2)
    lx, ly = t * dx, t * dy
    return [cx + lx * np.cos(rot) - ly * np.sin(rot), cy + lx * np.sin(rot) + ly * np.cos(rot)]


def uniform_spline(v, closed, catmull, dim):
    # v: t then the points. Phantom points for open curves; wrapping for closed.
    t, pts = v[0], np.array(v[1:]).reshape(-1, dim)
    n = len(pts)
    if closed:
        ext = np.vstack([pts[-1], pts, pts[0], pts[1]])
    else:
        ext = np.vstack([2 * pts[0] - pts[1], pts, 2 * pts[-1] - pts[-2]])
    a = min(int(np.floor(t)), n - 1 if closed else n - 2)
    x = t - a
    ctrl = ext[a:a + 4]
    if catmull:
        basis = 0.5 * np.array([[0, 2, 0, 0], [-1, 0, 1, 0], [2, -5, 4, -1], [-1, 3, -3, 1]])
        return list(np.array([1, x, x * x, x ** 3]) @ basis @ ctrl)
    # A uniform cubic B-spline through scipy on integer knots around the span.
    knots = np.arange(-3, 5, dtype=float) + a
    return list(BSpline(knots, ctrl, 3)(t))


def bezier(v, dim):
    u, pts = v[0], np.array(v[1:1 + 4 * dim]).reshape(4, dim)
    return list(sum(comb(3, i) * u ** i * (1 - u) ** (3 - i) * pts[i] for i in range(4)))


def nurbs(v, dim):
    # degree, t, n points, then points, weights, knots
    deg, t, n = int(v[0]), v[1], int(v[2])
    pts = np.array(v[3:3 + n * dim]).reshape(n, dim)
    w = np.array(v[3 + n * dim:3 + n * dim + n])
    knots = np.array(v[3 + n * dim + n:])
    homog = np.column_stack([pts * w[:, None], w])
    # Clamp t into the curve's domain the way the span search does at its ends.
    r = BSpline(knots, homog, deg, extrapolate=True)(t)
    return list(r[:dim] / r[dim])


HANDLERS = {
    "ll2": line_line,
    "foot2": lambda v: foot(v, 2),
    "foot3": lambda v: foot(v, 3),
    "near3": near3,
    "cirline": circle_line,
    "circir": circle_circle,
    "plane3": plane_line,
    "cir3": circle3,
    "matmul": lambda v: list((np.array(v[0:16]).reshape(4, 4) @ np.array(v[16:32]).reshape(4, 4)).ravel()),
    "xform": transform,
    "qmul": lambda v: quat_out(quat(v[0:4]) * quat(v[4:8])),
    "qrot": lambda v: list(quat(v[0:4]).inv().apply(v[4:7])),
    "qrotdv": lambda v: list(Rotation.from_rotvec(v[0] * np.array(v[1:4])).apply(v[4:7])),
    "qtm": lambda v: list(quat(v[0:4]).as_matrix().ravel()),
    "tmq": lambda v: quat_out(Rotation.from_matrix(np.array(v[0:9]).reshape(3, 3))),
    "elpt": ellipse_point,
    "bspl2": lambda v: uniform_spline(v, False, False, 2),
    "bspl2c": lambda v: uniform_spline(v, True, False, 2),
    "crom2": lambda v: uniform_spline(v, False, True, 2),
    "crom3c": lambda v: uniform_spline(v, True, True, 3),
    "bez2": lambda v: bezier(v, 2),
    "bez3": lambda v: bezier(v, 3),
    "nurb2": lambda v: nurbs(v, 2),
    "nurb3": lambda v: nurbs(v, 3),
}


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with open(src) as f, open(dst, "w") as out:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            vals = HANDLERS[parts[0]]([float(x) for x in parts[1:]])
            out.write(" ".join([str(len(vals))] + [repr(float(x)) for x in vals]) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference for the pick processor's device tests and the 3-D line clipper,
written from their descriptions.

Input on stdin, one case a line:
  seg X0 Y0 X1 Y1 AX AY BX BY     segment test against the aperture
  fill X0 Y0 X1 Y1 N x y ...      even-odd test of the aperture's centre
  clip LX LY LZ HX HY HZ AX AY AZ BX BY BZ
Output, one line per case: "seg 0|1", "fill 0|1",
"clip 0|1 ax ay az bx by bz" (the segment as the clipper leaves it).
"""
import sys


def tdiv(a, b):
    """Integer division truncating toward zero, as the device code does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def outcode(x0, y0, x1, y1, x, y):
    c = 0
    if y < y0:
        c |= 1
    if y > y1:
        c |= 2
    if x < x0:
        c |= 4
    if x > x1:
        c |= 8
    return c


def seg(x0, y0, x1, y1, ax, ay, bx, by):
    p, q = [ax, ay], [bx, by]
    for _ in range(16):
        c1 = outcode(x0, y0, x1, y1, *p)
        c2 = outcode(x0, y0, x1, y1, *q)
        if c1 & c2:
            return 0
        if not (c1 | c2):
            return 1
        if c1:
            m, o, c = p, q, c1
        else:
            m, o, c = q, p, c2
        if c & 12:  # the x edges first
            ex = x0 if c & 4 else x1
            m[1] = m[1] + tdiv((o[1] - m[1]) * (ex - m[0]), o[0] - m[0])
            m[0] = ex
        else:
            ey = y0 if c & 1 else y1
            m[0] = m[0] + tdiv((o[0] - m[0]) * (ey - m[1]), o[1] - m[1])
            m[1] = ey
    return 0


def fill(x0, y0, x1, y1, pts):
    if len(pts) < 4:
        return None
    cx = x0 + tdiv(x1 - x0, 2)
    cy = y0 + tdiv(y1 - y0, 2)
    n = len(pts) - 1  # the last point repeats the first
    count = 0
    prev = pts[n - 1]
    for k in range(n):
        cur = pts[k]
        (m, l), (r, o) = sorted([prev, cur], key=lambda p: p[0])
        if (m < cx) != (r < cx) and (r - m) * (cy - l) < (o - l) * (cx - m):
            count += 1
        prev = cur
    return count & 1


def clip(lo, hi, a, b):
    def code(p):
        c = 0
        if p[0] < lo[0]:
            c |= 1
        if p[0] > hi[0]:
            c |= 2
        if p[1] < lo[1]:
            c |= 4
        if p[1] > hi[1]:
            c |= 8
        if p[2] < lo[2]:
            c |= 32
        if p[2] > hi[2]:
            c |= 16
        return c

    a, b = list(a), list(b)
    for _ in range(16):
        ca, cb = code(a), code(b)
        if ca & cb:
            return 0, a, b
        if not (ca | cb):
            return 1, a, b
        m, o, c = (a, b, ca) if ca else (b, a, cb)
        for bit, axis, v in ((16, 2, hi[2]), (32, 2, lo[2]), (1, 0, lo[0]), (2, 0, hi[0]),
                             (4, 1, lo[1]), (8, 1, hi[1])):
            if c & bit:
                t = (v - m[axis]) / (o[axis] - m[axis])
                for k in range(3):
                    m[k] = v if k == axis else m[k] + t * (o[k] - m[k])
                break
    return int(code(a) | code(b) == 0), a, b


def main():
    out = []
    for line in sys.stdin:
        w = line.split()
        if not w:
            continue
        if w[0] == "seg":
            v = [int(t) for t in w[1:9]]
            out.append("seg %d" % seg(*v))
        elif w[0] == "fill":
            v = [int(t) for t in w[1:]]
            n = v[4]
            pts = [(v[5 + 2 * k], v[6 + 2 * k]) for k in range(n)]
            r = fill(v[0], v[1], v[2], v[3], pts)
            out.append("fill %s" % ("keep" if r is None else r))
        elif w[0] == "clip":
            v = [float(t) for t in w[1:13]]
            r, a, b = clip(v[0:3], v[3:6], v[6:9], v[9:12])
            out.append("clip %d %s" % (r, " ".join(repr(x) for x in a + b)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

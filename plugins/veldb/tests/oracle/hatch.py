"""Hatch lines as the drawing database describes them, checked against the
lines our C++ sent. Each input line:

  hatch ANGLE OX OY PERIOD SPACING TX TY L T R B SEGS -> x1 y1 x2 y2 ...

SEGS is a comma-separated list (may be empty); the bounds are world
{left, top, right, bottom}; (TX, TY) the view translation. Written from the
description of the hatch fill, not from our C++; the cases keep spacings
and periods positive and above a pixel.
"""
import math
import sys


def rot(p, a):
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c)


def lines(a, ox, oy, period, spacing, tx, ty, b, segs):
    def to(p):  # translate by -(o), -(t), then rotate by -a
        return rot((p[0] - ox - tx, p[1] - oy - ty), -a)

    def back(p):  # rotate by a, translate by (t), then (o)
        q = rot(p, a)
        return (q[0] + tx + ox, q[1] + ty + oy)

    cs = [to(p) for p in ((b[0], b[1]), (b[2], b[1]), (b[2], b[3]), (b[0], b[3]))]
    x0, x1 = min(p[0] for p in cs), max(p[0] for p in cs)
    y0, y1 = min(p[1] for p in cs), max(p[1] for p in cs)
    if segs:
        x0, x1 = math.floor(x0 / period) * period, math.ceil(x1 / period) * period
    y0, y1 = math.floor(y0 / spacing) * spacing, math.ceil(y1 / spacing) * spacing
    out = []
    y = y0
    while y < y1:
        if not segs:
            out.append(back((x0, y)) + back((x1, y)))
        else:
            x, i = x0, 0
            while x < x1:
                v = segs[i]
                i = (i + 1) % len(segs)
                if v > 0:
                    out.append(back((x, y)) + back((x + v, y)))
                    x += v
                else:
                    x += abs(v)
        y += spacing
    return out


def main():
    n = 0
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        left, right = line.split('->')
        f = left.split()
        vals = list(map(float, f[1:12]))
        segs = [float(v) for v in (f[12] if len(f) > 12 else '').split(',') if v]
        want = lines(vals[0], vals[1], vals[2], vals[3], vals[4], vals[5], vals[6], vals[7:11], segs)
        got = list(map(float, right.split()))
        flat = [c for seg in want for c in seg]
        ok = len(got) == len(flat) and all(abs(g - w) <= 1e-6 * max(1, abs(w)) for g, w in zip(got, flat))
        if not ok:
            print('disagree:', line[:200], 'want', len(flat) // 4, 'lines, got', len(got) // 4)
            sys.exit(1)
        n += 1
    print('ok', n)


main()

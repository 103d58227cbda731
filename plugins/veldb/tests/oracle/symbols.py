"""Symbol-fill copy positions as the drawing database describes them,
checked against the positions our C++ placed. Each input line:

  sym XSTEP YSTEP ROT L T R B -> x1 y1 x2 y2 ...

(the world position of each copy's base point, in placing order). Written
from the description of the symbol fill, not from our C++.
"""
import math
import sys


def positions(xs_, ys_, rot, b):
    c, s = math.cos(-rot), math.sin(-rot)
    pts = [(x * c - y * s, x * s + y * c) for x, y in ((b[0], b[1]), (b[2], b[1]), (b[2], b[3]), (b[0], b[3]))]
    x0, x1 = min(p[0] for p in pts), max(p[0] for p in pts)
    y0, y1 = min(p[1] for p in pts), max(p[1] for p in pts)
    xs = math.floor(x0 / xs_) * xs_
    xe = math.ceil((x1 + xs_) / xs_) * xs_
    ys = math.floor(y0 / ys_) * ys_
    ye = math.ceil((y1 + ys_) / ys_) * ys_
    out = []
    y = ys
    while y < ye:
        x = xs
        while x < xe:
            out.append((x, y))  # the grid point itself, not turned back
            x += xs_
        y += ys_
    return out


n = 0
for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    left, right = line.split('->')
    f = list(map(float, left.split()[1:]))
    want = [c for p in positions(f[0], f[1], f[2], f[3:7]) for c in p]
    got = list(map(float, right.split()))
    if len(got) != len(want) or any(abs(g - w) > 1e-6 * max(1, abs(w)) for g, w in zip(got, want)):
        print('disagree:', line[:200], len(want) // 2, 'copies wanted', len(got) // 2, 'placed')
        sys.exit(1)
    n += 1
print('ok', n)

# The pixel rule, the integer scan conversions and the pen masks of the
# drawing context, written from their description, judging the context's
# output case by case. Input: one case a line; output: one line a case,
# "x,y,value" (hex) for every pixel that is not 0 afterwards.
import math
from fractions import Fraction
import sys

W, H = 48, 40


def R(v):
    return (v + 128 + ((v + 128) >> 8)) >> 8


def B(p, k):
    return (p >> (8 * k)) & 0xFF


def mix(s, d, a, alpha):
    out = alpha << 24
    for k in range(3):
        out |= R(B(s, k) * a + B(d, k) * (255 - a)) << (8 * k)
    return out


class Ctx:
    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        self.px = {}
        self.save = None
        self.mode = 0
        self.noblend = False
        self.usemask = False
        self.xchg = False
        self.A = self.Bc = 0
        self.period = self.count = 0
        self.clip = None  # None: bounds only; else a function (x, y) -> bool

    def get(self, x, y):
        return self.px.get((x, y), 0)

    def plot(self, x, y, src):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        if self.clip and not self.clip(x, y):
            return
        if self.period:
            c = self.count
            self.count -= 1
            if c != 0:
                return
            self.count = self.period
        d = self.get(x, y)
        if self.mode == 5:
            if self.save is None:
                return
            a, s = src >> 24, self.save.get((x, y), 0)
            sa = s >> 24
            self.px[(x, y)] = mix(d, s, a, sa + R((255 - sa) * a))
            return
        if not self.usemask and not self.xchg and ((src >> 24) == 255 or self.noblend):
            self.px[(x, y)] = src
            return
        if self.xchg and self.save is not None:
            src = self.save.get((x, y), 0)
        a = src >> 24
        if self.mode == 4:
            da = d >> 24
            if da == 0:
                self.px[(x, y)] = 0
                return
            n = R(da * a)
            out = n << 24
            for k in range(3):
                out |= (B(d, k) * n // da) << (8 * k)
            self.px[(x, y)] = out
            return
        if self.usemask:
            A, Bc = self.A, self.Bc
            if a == 0:
                return
            if a < 255:
                if B(d, 0) == 0:
                    self.px[(x, y)] = (d & 0xFFFFFF00) | B(A, 0)
                    return
                da = d >> 24
                self.px[(x, y)] = mix(A, d, a, da + R((255 - da) * (A >> 24)))
                return
            P, Q, w = A, Bc, [B(src, 0), B(src, 1), B(src, 2)]
            if Bc == 0:
                if src == 0xFFFFFFFF:
                    return
                P, Q = d, 0
                if (src & 0xFFFFFF) != 0xFFFFFF:
                    Q = (B(A, 0) << 24) | 0xFFFFFF
                    w = [B(A, 0)] * 3
            pa = P >> 24
            out = (pa + R((255 - pa) * (Q >> 24))) << 24
            for k in range(3):
                out |= R(B(P, k) * (255 - w[k]) + B(Q, k) * w[k]) << (8 * k)
            self.px[(x, y)] = out
            return
        da = d >> 24
        alpha = {0: 255, 1: da + R((255 - da) * a), 2: a}.get(self.mode, da)
        self.px[(x, y)] = mix(src, d, a, alpha)

    def dump(self):
        return " ".join("%d,%d,%08x" % (x, y, v) for (y, x), v in
                        sorted(((y, x), v) for (x, y), v in self.px.items() if v))


PEN = 0xFF3456A0


def line(c, x1, y1, x2, y2, aa, col=PEN):
    if col >> 24 == 0:
        return
    dx, dy = abs(x2 - x1), abs(y2 - y1)
    sx = 1 if x2 >= x1 else -1
    sy = 1 if y2 >= y1 else -1
    if dx == 0 and dy == 0:
        c.plot(x1, y1, col)
        return
    if dy == 0 or dx == 0 or dx == dy:
        for i in range(max(dx, dy)):
            c.plot(x1 + i * (sx if dx else 0), y1 + i * (sy if dy else 0), col)
        return
    aa = aa and col >> 24 == 255 and c.period == 0
    if not aa:
        x, y = x1, y1
        c.plot(x, y, col)
        if dx > dy:
            e = (dy - dx) >> 1
            for _ in range(dx):
                if e >= 0:
                    y += sy
                    e -= dx
                x += sx
                e += dy
                c.plot(x, y, col)
        else:
            e = (dx - dy) >> 1
            for _ in range(dy):
                if e >= 0:
                    x += sx
                    e -= dy
                y += sy
                e += dx
                c.plot(x, y, col)
        return
    rgb = col & 0xFFFFFF
    c.plot(x1, y1, col)
    x, y = x1, y1
    if dx > dy:
        slope, u = (dy << 16) // dx, 0
        for _ in range(dx - 1):
            u += slope
            if u > 0xFFFF:
                y += sy
                u &= 0xFFFF
            x += sx
            c.plot(x, y, rgb | (255 - (u >> 8)) << 24)
            c.plot(x, y + sy, rgb | (u >> 8) << 24)
    else:
        slope, u = (dx << 16) // dy, 0x7FFF
        for _ in range(dy - 1):
            u += slope
            if u > 0xFFFF:
                x += sx
                u &= 0xFFFF
            y += sy
            c.plot(x, y, rgb | (255 - (u >> 8)) << 24)
            c.plot(x + sx, y, rgb | (u >> 8) << 24)
    c.plot(x2, y2, col)


def rect(c, x1, y1, x2, y2):
    if x1 != x2:
        s = 1 if x2 > x1 else -1
        for x in range(x1, x2, s):
            c.plot(x, y1, PEN)
    if y1 != y2:
        s = 1 if y2 > y1 else -1
        for y in range(y1, y2, s):
            c.plot(x2, y, PEN)
    if x1 != x2:
        s = 1 if x1 > x2 else -1
        for x in range(x2, x1, s):
            c.plot(x, y2, PEN)
    if y1 != y2:
        s = 1 if y1 > y2 else -1
        for y in range(y2, y1, s):
            c.plot(x1, y, PEN)


def walk(r):
    # Midpoint circle: decision 1 - r; (X, Y, X drops after this point).
    x, y, d = r, 0, 1 - r
    out = []
    while x >= y:
        y1 = y + 1
        if d < 0:
            out.append((x, y, False))
            d += 2 * y1 + 1
        else:
            out.append((x, y, True))
            x -= 1
            d += 2 * (y1 - x) + 1
        y = y1
    return out


def circle(c, cx, cy, r, col=PEN):
    if r == 0:
        c.plot(cx, cy, col)
        return
    pts = set()
    for X, Y, _ in walk(r):
        for p in [(cx + X, cy - Y), (cx + Y, cy - X), (cx - Y, cy - X), (cx - X, cy - Y),
                  (cx - X, cy + Y), (cx - Y, cy + X), (cx + Y, cy + X), (cx + X, cy + Y)]:
            pts.add(p)
    for p in pts:  # each pixel once
        c.plot(p[0], p[1], col)


def ellipse(c, cx, cy, rx, ry):
    # Midpoint ellipse, step by step: x steps while the slope is flat, then y.
    rx2, ry2 = rx * rx, ry * ry
    pts = set()

    def put4(x, y):
        for p in [(cx + x, cy + y), (cx - x, cy + y), (cx + x, cy - y), (cx - x, cy - y)]:
            pts.add(p)
    x, y = 0, ry
    dx, dy = 0, 2 * rx2 * y
    d1 = 4 * ry2 - 4 * rx2 * ry + rx2  # four times the decision, in integers
    while dx < dy:
        put4(x, y)
        x += 1
        dx += 2 * ry2
        if d1 < 0:
            d1 += 4 * (dx + ry2)
        else:
            y -= 1
            dy -= 2 * rx2
            d1 += 4 * (dx - dy + ry2)
    d2 = ry2 * (2 * x + 1) ** 2 + 4 * rx2 * (y - 1) ** 2 - 4 * rx2 * ry2
    while y >= 0:
        put4(x, y)
        y -= 1
        dy -= 2 * rx2
        if d2 > 0:
            d2 += 4 * (rx2 - dy)
        else:
            x += 1
            dx += 2 * ry2
            d2 += 4 * (dx - dy + rx2)
    for p in pts:
        if 0 <= p[0] < W and 0 <= p[1] < H:
            c.plot(p[0], p[1], PEN)


FILL = 0xFF0F8070


def fillcircle(c, cx, cy, r, col=FILL):
    if r == 0:
        c.plot(cx, cy, col)
        return
    # the rows of Y at every step, the rows of X where X is about to drop
    rows = []
    for X, Y, drops in walk(r):
        rows += [(Y, X), (-Y, X)] if Y else [(0, X)]
        if drops and X != Y:
            rows += [(X, Y), (-X, Y)]
    for dy, h in rows:
        for x in range(cx - h, cx + h):
            c.plot(x, cy + dy, col)


def arc(c, cx, cy, r, start, sweep, A, Bp):
    if r == 0:
        c.plot(cx, cy, PEN)
        return
    end = start + sweep
    mark = [0] * 8
    so, eo = (start // 450) & 7, (end // 450) & 7
    for i in range(min(end // 450 - start // 450 + 1, 8)):
        mark[(so + i) & 7] = 'full'
    mark[so] = 'start'
    mark[eo] = 'end'
    if so == eo:
        mark[so] = 'short' if sweep <= 450 else 'long'
    for X, Y, _ in walk(r):
        pts = [(cx + X, cy - Y), (cx + Y, cy - X), (cx - Y, cy - X), (cx - X, cy - Y),
               (cx - X, cy + Y), (cx - Y, cy + X), (cx + Y, cy + X), (cx + X, cy + Y)]
        for k, P in enumerate(pts):
            if not mark[k] or (X == Y and k % 2):
                continue
            if k in (0, 7):
                S, E = A[1] >= P[1], Bp[1] >= P[1]
            elif k in (1, 2):
                S, E = A[0] >= P[0], Bp[0] >= P[0]
            elif k in (3, 4):
                S, E = P[1] >= A[1], P[1] >= Bp[1]
            else:
                S, E = P[0] >= A[0], P[0] >= Bp[0]
            m = mark[k]
            if m == 'full' or (m == 'start' and S) or (m == 'end' and not E) or \
               (m == 'short' and S != E) or (m == 'long' and S == E):
                c.plot(P[0], P[1], PEN)


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def inside_centres(polys, w, h):
    """Spans (row, x1, x2) of the pixels whose centre (x, row) lies inside
    all polygons together by the even-odd rule. A centre on an edge belongs
    to the side right of it, and an edge meets a row when one end lies at or
    above it and the other below (so a centre on a horizontal edge belongs
    to the side below)."""
    out = []
    for row in range(h):
        firsts = []  # per crossing: the first column whose centre is not left of it
        for poly in polys:
            n = len(poly)
            for i in range(n):
                (x1, y1), (x2, y2) = poly[i - 1], poly[i]
                if (y1 <= row) == (y2 <= row):
                    continue
                # The centre (x, row) is left of the edge when x < x1 + (row - y1)(x2 - x1) / (y2 - y1).
                cx = Fraction(x1) + Fraction((row - y1) * (x2 - x1), y2 - y1)
                firsts.append(math.ceil(cx))
        firsts.sort()
        # Inside: an odd number of crossings right of the centre.
        for k in range(0, len(firsts) - 1, 2):
            a, b = max(firsts[k], 0), min(firsts[k + 1], w)
            if a < b:
                out.append((row, a, b - 1))
    return out


def scan(polys, w, h, rule):
    """Spans (row, x1, x2) of the stencils' even-odd scan-line rule."""
    allp = [p for poly in polys for p in poly]
    if not allp:
        return []
    out = []
    for row in range(max(0, min(p[1] for p in allp)), min(h - 1, max(p[1] for p in allp)) + 1):
        xs = []
        for poly in polys:
            n = len(poly)
            if n < 2:
                continue
            for i in range(n):
                a, b = poly[i], poly[(i + 1) % n]
                if a[1] == b[1] or not (min(a[1], b[1]) <= row <= max(a[1], b[1])):
                    continue
                if rule == 'fill' and ((a[1] < 0 and b[1] < 0) or (a[1] >= h and b[1] >= h) or
                                       (a[0] >= w and b[0] >= w)):
                    continue
                if row == b[1]:
                    # next edge with height: same vertical direction = the outline passes through
                    nxt = None
                    for k in range(1, n):
                        cc, dd = poly[(i + k) % n], poly[(i + k + 1) % n]
                        if cc[1] != dd[1]:
                            nxt = (cc, dd)
                            break
                    if nxt and (b[1] > a[1]) == (nxt[1][1] > nxt[0][1]):
                        continue
                if len(xs) < 1024:
                    xs.append(a[0] + tdiv((row - a[1]) * (b[0] - a[0]), b[1] - a[1]))
        xs.sort()
        if rule == 'fill' and len(xs) % 2:
            xs.append(w)
        for i in range(0, len(xs) - 1, 2):
            x1, x2 = xs[i], xs[i + 1]
            if x2 < 0 or x1 >= w:
                continue
            out.append((row, max(x1, 0), min(x2, w - 1)))
    return out


def triangle(c, pts):
    top, mid, bot = sorted(pts, key=lambda p: p[1])

    def slope(p, q):
        return 0.0 if q[1] == p[1] else (q[0] - p[0]) / (q[1] - p[1])
    cross = (mid[0] - bot[0]) * (top[1] - bot[1]) - (mid[1] - bot[1]) * (top[0] - bot[0])
    long_left = cross < 0
    sl = slope(top, bot)

    def row(y, s0, ss):
        xl = top[0] + (y + 1 - top[1]) * sl
        xs = s0[0] + (y + 1 - s0[1]) * ss
        left, right = (xl, xs) if long_left else (xs, xl)
        x = left
        while x < right:
            c.plot(int(x), y, FILL)
            x += 1
    for y in range(top[1], mid[1]):
        row(y, top, slope(top, mid))
    for y in range(mid[1], bot[1]):
        row(y, mid, slope(mid, bot))


def roundrect(c, x1, y1, x2, y2, radius, filled):
    if filled:
        x1, x2 = min(x1, x2), max(x1, x2)
        y1, y2 = min(y1, y2), max(y1, y2)
    n = radius
    while n > 0 and not (x2 - x1 - 2 * n >= 0 and y2 - y1 - 2 * n >= 0):
        n -= 1
    if n <= 0:
        if filled:
            for y in range(y1, y2 + 1):
                for x in range(x1, x2 + 1):
                    c.plot(x, y, FILL)
        else:
            rect(c, x1, y1, x2, y2)
        return
    l, t, r, b = x1 + n, y1 + n, x2 - n, y2 - n
    if not filled:
        for X, Y, _ in walk(n):
            q = [(l - X, t - Y), (r + X, t - Y), (r + X, b + Y), (l - X, b + Y)]
            if X != Y:
                q += [(l - Y, t - X), (r + Y, t - X), (r + Y, b + X), (l - Y, b + X)]
            for p in q:
                c.plot(p[0], p[1], PEN)
        for x in range(x1 + n + 1, x2 - n + 1):
            c.plot(x, y1, PEN)
        for x in range(x1 + n + 1, x2 - n + 1):
            c.plot(x, y2, PEN)
        for y in range(y1 + n + 1, y2 - n + 1):
            c.plot(x1, y, PEN)
        for y in range(y1 + n + 1, y2 - n + 1):
            c.plot(x2, y, PEN)
        return
    rows = []
    for X, Y, drops in walk(n):
        rows.append((t - Y, (l - X, r + X)))
        if Y or t != b:
            rows.append((b + Y, (l - X, r + X)))
        if drops and X != Y:
            rows += [(t - X, (l - Y, r + Y)), (b + X, (l - Y, r + Y))]
    for y in range(t + 1, b):
        rows.append((y, (x1, x2)))
    for y, (a, z) in rows:
        for x in range(a, z + 1):
            c.plot(x, y, FILL)


def pen(r):
    s, cc, f = 2 * r + 1, r + 1, 2 * (r - 0.5) ** 2
    out = []
    for i in range(s):
        for j in range(s):
            g = (j - r) ** 2 + (i - r) ** 2
            if g >= cc * cc:
                out.append(0)
            elif g > f:
                out.append(int(min(255, (cc - math.sqrt(g)) * 255)))
            else:
                out.append(255)
    return out


def coverage(c, l, t, r, b, inner, outer, has_inner, col, scale):
    reach = outer + 0.5
    for y in range(H):
        for x in range(W):
            ddx = l - x if x < l else (x - r if x > r else 0)
            ddy = t - y if y < t else (y - b if y > b else 0)
            v = ddx * ddx + ddy * ddy
            if v >= reach * reach or (has_inner and v < (inner - 0.5) ** 2):
                continue
            if has_inner and v < (inner + 0.5) ** 2:
                cov = int((math.sqrt(v) - inner) * 254 + 127)
            elif v > (outer - 0.5) ** 2:
                cov = int((outer - math.sqrt(v)) * 254 + 127)
            else:
                cov = 255
            cov = max(0, min(255, cov))
            a = cov * (col >> 24) // 255 if scale else cov
            c.plot(x, y, (col & 0xFFFFFF) | a << 24)


def run(words):
    kind, a = words[0], [int(w, 0) for w in words[1:]]
    c = Ctx()
    if kind == 'pixel':
        mode, noblend, usemask, A, Bc, d, src, xchg, save = a
        c = Ctx(1, 1)
        c.mode, c.noblend, c.usemask, c.A, c.Bc = mode, bool(noblend), bool(usemask), A, Bc
        c.px[(0, 0)] = d
        if save != 0xDEAD:
            c.save = {(0, 0): save}
        c.xchg = bool(xchg)
        c.plot(0, 0, src)
        return "%08x" % c.get(0, 0)
    if kind == 'line':
        x1, y1, x2, y2, aa, dots = a
        if dots:
            c.period = c.count = 5
        line(c, x1, y1, x2, y2, aa)
    elif kind == 'lines2':  # two lines, the dot count running on
        c.period = c.count = 5
        line(c, a[0], a[1], a[2], a[3], 0)
        line(c, a[4], a[5], a[6], a[7], 0)
    elif kind == 'rect':
        rect(c, *a)
    elif kind == 'circle':
        circle(c, *a)
    elif kind == 'circlea':  # a see-through pen: each pixel blended once
        circle(c, *a[:3], col=(PEN & 0xFFFFFF) | a[3] << 24)
    elif kind == 'circlein':
        x0, y0, x1, y1 = a[:4]
        c.clip = lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
        circle(c, *a[4:])
    elif kind == 'fillcircle':
        fillcircle(c, *a)
    elif kind == 'ellipse':
        ellipse(c, *a)
    elif kind == 'arc':
        arc(c, a[0], a[1], a[2], a[3], a[4], (a[5], a[6]), (a[7], a[8]))
    elif kind in ('poly', 'polyt', 'stencil', 'stencilx'):
        npoly, counts = a[0], a[1:1 + a[0]]
        flat = a[1 + a[0]:]
        polys, k = [], 0
        for n in counts:
            polys.append([(flat[2 * (k + i)], flat[2 * (k + i) + 1]) for i in range(n)])
            k += n
        if kind.startswith('poly'):
            col = FILL if kind == 'poly' else 0x80C08040
            for row, x1, x2 in inside_centres(polys, W, H):
                for x in range(x1, x2 + 1):
                    c.plot(x, row, col)
        else:
            bits = set()
            for row, x1, x2 in scan(polys, W, H, 'stencil'):
                for x in range(x1, x2 + 1):
                    bits.add((x, row))
            inside = kind == 'stencil'
            c.clip = (lambda x, y: (x, y) in bits) if inside else (lambda x, y: (x, y) not in bits)
            for y in range(H):
                for x in range(W):
                    c.plot(x, y, FILL)
    elif kind == 'tri':
        triangle(c, [(a[0], a[1]), (a[2], a[3]), (a[4], a[5])])
    elif kind == 'roundrect':
        roundrect(c, *a[:5], bool(a[5]))
    elif kind == 'pen':
        return " ".join(str(v) for v in pen(a[0]))
    elif kind == 'ring':
        cx, cy, r, w, col = a
        wd = 0.5 if w == 0 else w
        inner = r - wd
        coverage(c, cx, cy, cx, cy, inner, r + wd, inner > 0.5, col, True)
    elif kind == 'disc':
        cx, cy, r, col = a
        coverage(c, cx, cy, cx, cy, 0, r + 1.5, False, col, True)
    elif kind == 'alphamask':
        x, y, rows, cols = a[:4]
        cov = a[4:]
        c.mode = 1
        if not (x >= W or y >= H or x + cols < 0 or y + rows < 0):
            for i in range(rows):
                for j in range(cols):
                    c.plot(x + j, y + i, (PEN & 0xFFFFFF) | cov[i * cols + j] << 24)
    return c.dump()


for ln in sys.stdin:
    if ln.strip():
        print(run(ln.split()))

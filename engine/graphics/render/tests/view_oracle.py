# The renderer's view rules written with numpy from their description: the
# aspect rule, the rotation from the direction of sight and the up vector,
# the world-to-view and view-to-world matrices, the view axes, the standard
# views, pans and zooms, and the conversions between world and device.
# Input: one JSON case a line with the renderer's answers; output: "ok" or
# what differs, one line a case.
import json
import math
import sys

import numpy as np

FULL = 6.283185307


def anorm(a):
    if not math.isfinite(a):
        return 0.0
    while a < 0.0:
        a += FULL
    while a > FULL:
        a -= FULL
    return a


def angle(x1, y1, x2, y2):
    return anorm(math.atan2(y2 - y1, x2 - x1))


def rot(kind, a):
    c, s = math.cos(a), math.sin(a)
    m = np.identity(4)
    i, j = {'xy': (0, 1), 'yz': (1, 2), 'zx': (2, 0)}[kind]
    m[i, i], m[i, j], m[j, i], m[j, j] = c, s, -s, c
    return m


def tran(x, y, z):
    m = np.identity(4)
    m[3, :3] = (x, y, z)
    return m


def vec(v, m):
    return np.array(v, dtype=float) @ m[:3, :3]


def point(p, m):
    return (np.array(list(p) + [1.0]) @ m)[:3]


class View:
    def __init__(self, dev):
        l, t, r, b = dev
        self.x0, self.y0 = l, t
        self.w, self.h = float(max(r - l + 1, 1)), float(max(b - t + 1, 1))
        self.rec = dict(c=[0.0, 0.0, 0.0], W=8.0, H=6.0, D=0.0, d=[0, 0, -1.0], u=[0, 1.0, 0])
        self.anchor = False
        self.apply()

    def apply(self):
        g = self.rec
        W, H = g['W'], g['H']
        self.wh = max(W * self.h / self.w, H)
        self.ww = self.w * self.wh / self.h
        self.left = g['c'][0] - self.ww / 2
        self.bottom = g['c'][1] - self.wh / 2
        if self.anchor:
            dx, dy = (self.ww - W) / 2, (self.wh - H) / 2
            self.left += dx
            g['c'][0] += dx
            self.bottom -= dy
            g['c'][1] -= dy
        d, u = g['d'], g['u']
        v = angle(0, 0, d[2], d[0])
        m = rot('zx', -v)
        d1, u1 = vec(d, m), vec(u, m)
        r = anorm(angle(0, 0, d1[2], d1[1]) + 3.141592654)
        u2 = vec(u1, rot('yz', r))
        w = angle(0, 0, u2[1], u2[0])
        R = np.identity(4) @ rot('xy', -w) @ rot('yz', -r) @ rot('zx', v)
        T = np.identity(4)
        T[:3, :3] = R[:3, :3].T
        c = g['c']
        self.w2v = tran(-c[0], -c[1], -c[2]) @ T
        self.v2w = R @ tran(c[0], c[1], c[2])
        self.axes = [vec([1, 0, 0], R), vec([0, 1, 0], R), vec([0, 0, -1], R)]

    def to_dev(self, p, stack):
        q = point(p, stack) if stack is not None else np.array(p, dtype=float)
        q = point(q, self.w2v)
        x = (q[0] / self.ww + 0.5) * self.w + self.x0 + 0.5
        y = (1 - (q[1] / self.wh + 0.5)) * self.h + self.y0 + 0.5
        return x, y

    def to_world(self, px, py):
        v = [((px - self.x0) / self.w - 0.5) * self.ww, (1 - (py - self.y0) / self.h - 0.5) * self.wh, 0.0]
        return point(v, self.v2w)

    def op(self, o):
        g = self.rec
        k = o[0]
        if k == 'view':
            g.update(c=list(o[1:4]), W=o[4], H=o[5], D=0.0, d=list(o[6:9]), u=list(o[9:12]))
        elif k == 'center':
            g['c'] = list(o[1:4])
        elif k == 'pan':
            a, b = o[2] * self.wh / self.h, o[1] * self.ww / self.w
            g['c'] = [g['c'][i] + b * self.axes[0][i] + a * self.axes[1][i] for i in range(3)]
        elif k == 'pan3':
            g['c'] = [g['c'][i] + o[1] * self.axes[0][i] + o[2] * self.axes[1][i] - o[3] * self.axes[2][i]
                      for i in range(3)]
        elif k == 'zoomat':
            f = o[1]
            g['W'] *= f
            g['H'] *= f
            P = self.to_world(o[2], o[3])
            g['c'] = [P[i] - (P[i] - g['c'][i]) * f for i in range(3)]
        elif k == 'zoomext':
            lo, hi = o[1:4], o[4:7]
            g['c'] = [lo[i] + (hi[i] - lo[i]) / 2 for i in range(3)]
            g['W'], g['H'], g['D'] = [abs(hi[i] - lo[i]) * 1.05 for i in range(3)]
        elif k == 'std':
            return self.std(int(o[1]), o[2:5], o[5:8])
        self.apply()

    def std(self, kind, lo, hi):
        g = self.rec
        if kind < 1 or kind > 13:
            g['W'] *= 1.05
            g['H'] *= 1.05
            g['D'] *= 1.05
            self.apply()
            return
        dx, dy, dz = hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]

        def orr(v, f):
            return f if abs(v) < 1e-9 else v
        if kind == 2:
            W, H = dx, dy
            D = orr(dz, H)
            g.update(W=W, H=H, D=D, c=[lo[0] + W / 2, lo[1] + H / 2, lo[2]], d=[0, 0, 1.0], u=[0, -1.0, 0])
        elif kind in (3, 4):
            W, D = dx, dz
            H = orr(dy, W)
            g.update(W=W, H=H, D=D, c=[lo[0] if kind == 3 else hi[0], lo[1] + H / 2, lo[2] + D / 2],
                     d=[1.0 if kind == 3 else -1.0, 0, 0], u=[0, 0, 1.0])
        elif kind in (5, 6):
            W, D = dx, dy
            H = orr(dz, D)
            g.update(W=W, H=H, D=D, c=[lo[0] + W / 2, lo[1] if kind == 5 else hi[1], lo[2] + H / 2],
                     d=[0, 1.0 if kind == 5 else -1.0, 0], u=[0, 0, 1.0])
        elif kind in (7, 8):
            W, H = dx, dy
            D = orr(dz, H)
            g.update(W=W, H=H, D=D, c=[lo[0] if kind == 7 else hi[0], lo[1], hi[2]],
                     d=[W if kind == 7 else -W, H, -D], u=[0, 0, 1.0])
        else:
            W, H = dx, dy
            D = orr(dz, H)
            g.update(W=W, H=H, D=D, c=[lo[0] + W / 2, lo[1] + H / 2, 0.0 if kind == 9 else hi[2]],
                     d=[0, 0, -1.0], u=[0, 1.0, 0])
        if kind == 12:
            self.anchor = True
            self.apply()
            self.anchor = False
            return
        if kind == 13:
            g['W'] *= 1.05
            g['H'] *= 1.05
            e = g['W'] / self.w * 2.0
            g['W'] += e
            g['H'] += e
            g['D'] = 0.0
            g['c'][2] = 0.0
        else:
            g['W'] *= 1.05
            g['H'] *= 1.05
            g['W'] *= 1.05
            g['H'] *= 1.05
            g['D'] *= 1.05
        self.apply()


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(b))


def check(case):
    v = View(case['dev'])
    for o in case['ops']:
        v.op(o)
    bad = []

    def cmp(name, got, want):
        got, want = list(np.ravel(got)), list(np.ravel(want))
        if len(got) != len(want) or not all(close(a, b) for a, b in zip(got, want)):
            bad.append('%s: got %s want %s' % (name, got, want))
    r = case['got']
    cmp('window', r['win'], [v.left, v.bottom, v.ww, v.wh])
    cmp('w2v', r['w2v'], v.w2v)
    cmp('v2w', r['v2w'], v.v2w)
    cmp('axes', r['axes'], v.axes)
    g = v.rec
    cmp('record', r['rec'], g['c'] + [g['W'], g['H'], g['D']] + list(g['d']) + list(g['u']))
    cmp('pixel', [r['pix']], [v.wh / v.h])
    stack = None
    if case['stack'] is not None:
        tx, ty, a = case['stack']
        stack = rot('xy', a) @ tran(tx, ty, 0)
    for p, d in zip(case['pts'], r['dev']):
        x, y = v.to_dev(p, stack)
        for want, got in ((x, d[0]), (y, d[1])):
            # A value within a hair of a pixel edge may go either way.
            if abs(want - round(want)) < 1e-6 and abs(got - math.trunc(want)) <= 1:
                continue
            if got != math.trunc(want):
                bad.append('device of %s: got %s want %s' % (p, d, (x, y)))
                break
    for q, w in zip(case['devpts'], r['world']):
        cmp('world of %s' % q, w, v.to_world(q[0], q[1]))
    return 'ok' if not bad else '; '.join(bad)


for line in sys.stdin:
    if line.strip():
        print(check(json.loads(line)))

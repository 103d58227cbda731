# The renderer's drawing rules written from their description, judging the
# renderer case by case: which device primitives a world primitive becomes
# (dash walks, device circles, fills and fill groups), with world points
# taken to the device by the view rules of view_oracle.py and rasterised by
# the drawing context's oracle (ui/draw/tests/oracle.py).
# Input: one JSON case a line. Output: one line a case: the device segments
# of the dash walks ("segments" cases), or the pixels that are not 0.
import json
import math
import os
import sys

def load(path):
    src = open(path).read()
    src = src[:src.index('\nfor line in sys.stdin') if '\nfor line in sys.stdin' in src else
              src.index('\nfor ln in sys.stdin')]
    ns = {'__name__': 'oracle'}
    exec(compile(src, path, 'exec'), ns)
    return ns


ROOT = os.environ['VELMORA_SOURCE_DIR']  # set by the test that runs this
ui = load(os.path.join(ROOT, 'ui/draw/tests/oracle.py'))
vo = load(os.path.join(ROOT, 'engine/graphics/render/tests/view_oracle.py'))
W, H = ui['W'], ui['H']


class Dash:
    """The tests' dash source: world lengths dash, gap, dash, gap, ...; t = 0
    restarts it, and a length running over from the last stretch is kept."""

    def __init__(self, pattern):
        self.pat, self.i, self.rest = pattern, 0, 0.0

    def next(self, t, length):
        if t == 0:
            self.i, self.rest = 0, self.pat[0]
        pen = 1 if self.i % 2 == 0 else 0
        left = (1.0 - t) * length
        if length <= 0 or self.rest >= left:
            self.rest -= left
            return pen, 1.0
        t += self.rest / length
        self.i = (self.i + 1) % len(self.pat)
        self.rest = self.pat[self.i]
        return pen, min(t, 1.0)


def dist(a, b):
    return math.sqrt((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2)


def dash_line(src, a, b, emit):
    t, length, prev = 0.0, dist(a, b), a
    while True:
        t0 = t
        s, t = src.next(t, length)
        if not t > t0:
            t = 1.0
        cur = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        if s == 1 or t >= 1.0:
            emit(prev, cur)
        prev = cur
        if t >= 0.9999999:
            break


def dash_poly(src, p, emit):
    total = sum(dist(p[i - 1], p[i]) for i in range(1, len(p)))
    t = dash_rest = seg_rest = seg_len = 0.0
    pen, seg, prev = 0, 0, p[0]
    while True:
        if dash_rest <= 1e-8:
            if t >= 0.9999999:
                break
            t0 = t
            pen, t = src.next(t, total)
            if not t > t0:
                t = 1.0
            dash_rest = (t - t0) * total
        if seg_rest <= 0:
            seg += 1
            if seg >= len(p):
                break
            seg_rest = seg_len = dist(p[seg - 1], p[seg])
        if dash_rest >= seg_rest:
            cur = p[seg]
            dash_rest -= seg_rest
            seg_rest = 0
        else:
            f = (seg_len - seg_rest + dash_rest) / seg_len
            s = p[seg - 1]
            cur = (s[0] + (p[seg][0] - s[0]) * f, s[1] + (p[seg][1] - s[1]) * f)
            seg_rest -= dash_rest
            dash_rest = 0
        if pen == 1:
            emit(prev, cur)
        prev = cur


def view_for(case):
    v = vo['View'](case['dev'])
    x0, y0, x1, y1 = case['box']
    v.std(12, [x0, y0, 0], [x1, y1, 0])
    return v


def run(case):
    v = view_for(case)

    def dev(p):
        x, y = v.to_dev([p[0], p[1], 0.0], None)
        return math.trunc(x), math.trunc(y)
    segs = []
    c = ui['Ctx']()
    pen, fill = ui['PEN'], ui['FILL']

    def line(a, b):
        A, B = dev(a), dev(b)
        segs.append('%d %d %d %d' % (A[0], A[1], B[0], B[1]))
        ui['line'](c, A[0], A[1], B[0], B[1], False)

    def fill_polys(polys):
        for row, x1, x2 in ui['inside_centres'](polys, W, H):
            for x in range(x1, x2 + 1):
                c.plot(x, row, fill)
    for cmd in case['cmds']:
        k = cmd[0]
        if k == 'line':
            line(cmd[1:3], cmd[3:5])
        elif k == 'poly':
            p = cmd[1]
            for i in range(1, len(p)):
                line(p[i - 1], p[i])
        elif k == 'fillpoly':
            fill_polys([[dev(q) for q in cmd[1]]])
        elif k == 'group':  # closed contours of one fill group, even-odd
            fill_polys([[dev(q) for q in poly] for poly in cmd[1]])
        elif k == 'circle':
            C = dev(cmd[1:3])
            ui['circle'](c, C[0], C[1], int(math.trunc(cmd[3] / v.ww * v.w + 0.5)))
        elif k == 'fillcircle':  # the device's anti-aliased disc in the fill colour
            C = dev(cmd[1:3])
            r = int(math.trunc(cmd[3] / v.ww * v.w + 0.5))
            ui['coverage'](c, C[0], C[1], C[0], C[1], 0, r + 1.5, False, fill, True)
        elif k == 'circlew':  # a circle with a line width: the device's anti-aliased ring
            C = dev(cmd[1:3])
            r, w = int(math.trunc(cmd[3] / v.ww * v.w + 0.5)), int(cmd[4])
            inner = r - w
            ui['coverage'](c, C[0], C[1], C[0], C[1], inner, r + w, inner > 0.5, pen, True)
        elif k == 'tri':
            for k in range(0, len(cmd[1]) - 5, 6):
                ui['triangle'](c, [dev(cmd[1][k + i:k + i + 2]) for i in (0, 2, 4)])
        elif k == 'dashline':
            dash_line(Dash(cmd[1]), cmd[2:4], cmd[4:6], line)
        elif k == 'dashpoly':
            dash_poly(Dash(cmd[1]), [tuple(q) for q in cmd[2]], line)
    return ' '.join(segs) if case.get('segments') else c.dump()


for line in sys.stdin:
    if line.strip():
        print(run(json.loads(line)))

"""What a dimension draws, worked out with numpy from the dimension rules:
the test hands over each dimension's fields and gets back the primitives in
drawing order, one line each: the kind, its numbers, and for a label the code
units of its text after a bar. A font of known widths stands for the drawing
font: a text is 0.6 of its height wide for every character."""

import math
import struct

import numpy as np

PI = math.pi
GLYPH = 0.6


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def n(a):
    return np.array([math.cos(a), math.sin(a)])


def fix(v, d):
    return '%.*f' % (d, v)


def fmt(tmpl, value, st, prefix=' ', angle=False, degree=False):
    plus, minus, d, tol = st['tolplus'], st['tolminus'], st['dtdecp'], st['tolfmt']
    conv = (lambda r: r * 180.0 / 3.141592654) if angle else (lambda r: r)
    if tol == 1:
        vt = fix(conv(value), d) + '\u00b1' + fix(conv(plus), d)
    elif tol == 2:
        vt = fix(conv(value), d) + '+' + fix(conv(plus), d) + '-' + fix(conv(minus), d)
    elif tol == 3:
        vt = fix(conv(value + plus), d) + '/' + fix(conv(value + minus), d)
    else:
        vt = fix(conv(value), d)
    if degree:
        vt += '\u00b0'
    pre = '' if prefix in (' ', '\0') else prefix
    return tmpl.replace('<>', pre + vt)


class Out:
    def __init__(self, font):
        self.font = font
        self.prims = []

    def line(self, a, b):
        self.prims.append(('line', [a[0], a[1], b[0], b[1]], None))

    def arrow(self, tip, d, st):
        self.prims.append(('arrow', [tip[0], tip[1], d, st['length']], None))

    def fill(self):
        self.prims.append(('fill', [0xFFFFFFF0], None))

    def text(self, at, angle, just, bg, st, text):
        if self.font:
            self.prims.append(('text', [at[0], at[1], angle, just, 1 if bg else 0, st['txheight']], text))

    def width(self, st, text):
        return GLYPH * st['txheight'] * len(text) if self.font else 0.0

    def box(self, at, st, w):
        if self.font:
            x, y, h = at[0], at[1], st['txheight']
            self.prims.append(('poly', [x, y, x + w, y, x + w, y + h, x, y + h, x, y], None))


def template(d, st):
    return d['dimtext'] if d.get('dimtext') else st['fmttext']


def linear(d, st, o):
    O, b, L, ln = np.array(d['origin']), d['bang'], d['realdist'], st['length']
    perp = n(b + PI / 2)
    s0 = 1.0 if d['ldrlen0'] >= 0 else -1.0
    e0 = (O - perp * s0 * st['ldrext'], O + perp * (d['ldrlen0'] - s0 * st['ldrofst']))
    E = O + n(b) * L
    a, t = 2 * ln, b
    if L < 0:
        t, a = b + PI, -a
    A0, A1 = O - n(b) * a, E + n(b) * a
    s1 = 1.0 if d['ldrlen1'] >= 0 else -1.0
    e1 = (E - perp * s1 * st['ldrext'], E + perp * (d['ldrlen1'] - s1 * st['ldrofst']))
    text = fmt(template(d, st), d['dispdist'] if d['dispdist'] != 0 else abs(L), st)
    bearing = b
    just = {0: 18, 2: 13}.get(st['vpos'], 4)
    if not st['dflags'] & 0x10:
        bearing, just = 0.0, 4
    bg = just == 4
    at = np.array(d['txorg']) if d['flags'] & 2 else (O + E) / 2
    w = o.width(st, text)
    arrows = d['arrows']
    if st['hpos'] >= 2:
        arrows = st['hpos'] - 2
    notfit = not d['flags'] & 2 and st['hpos'] < 2 and st['txheight'] + w + 2 * ln > abs(L)
    k = arrows
    if k == 0 and notfit:
        k = st['hpos'] + 1
    if k == 1:
        at, just, bg = (A0 if L > 0 else A1), 10, False
    elif k == 2:
        at, just, bg = (A1 if L > 0 else A0), 9, False
    if d['ldrlen0'] != 0:
        o.line(*e0)
    if d['ldrlen1'] != 0:
        o.line(*e1)
    if k == 0:
        o.line(O, E)
        o.arrow(E, t, st)
        o.arrow(O, t + PI, st)
    else:
        o.line(O, A0)
        o.line(E, A1)
        o.arrow(E, t + PI, st)
        o.arrow(O, t, st)
    o.fill()
    o.text(at, bearing, just, bg, st, text)
    if st['tolfmt'] == 4:
        o.box(at, st, w)
    return arrows


def angular(d, st, o):
    C, R, S, W, ln = np.array(d['center']), d['radius'], d['starting_angle'], d['arc_width'], st['length']
    value = d['dispdist'] if d['dispdist'] != 0 else W
    text = fmt(template(d, st), value, st, angle=True, degree=not d.get('dimtext'))
    bearing = W / 2 + S - PI / 2 if (d['flags'] & 0x10 and not d['flags'] & 4) else 0.0
    at = np.array(d['txorg']) if d['flags'] & 4 else C + n(S + W / 2) * R
    just = 4

    def ray(L, ang):
        r0, r1 = (L + st['ldrofst'], R + st['ldrext']) if L <= R else (L - st['ldrofst'], R - st['ldrext'])
        return C + n(ang) * r0, C + n(ang) * r1

    e0, e1 = ray(d['L0_radius'], S), ray(d['L1_radius'], S + W)
    A0, A1 = C + n(S) * R, C + n(S + W) * R
    Q0, Q1 = A0 + n(S - PI / 2) * 2 * ln, A1 + n(S + W + PI / 2) * 2 * ln
    d0, d1 = S - PI / 2, S + W + PI / 2
    k = st['hpos'] + (2 if d['arrows'] else 0)
    outside, atq0 = False, False
    if k in (3, 4):
        outside, atq0 = True, k == 3
    elif k != 2 and not d['flags'] & 4 and W < 3.141592654:
        if np.linalg.norm(A0 - A1) <= o.width(st, text):
            outside, atq0 = True, k == 0
    if not outside:
        o.prims.append(('arc', [C[0], C[1], R, S, W], None))
    else:
        at = Q0 if atq0 else Q1
        just = 10 if (A0 if atq0 else A1)[0] > C[0] else 9
        d0, d1 = d0 + PI, d1 + PI
        o.line(A0, Q0)
        o.line(A1, Q1)
    if d['flags'] & 1:
        o.line(*e0)
    if d['flags'] & 2:
        o.line(*e1)
    o.arrow(A0, d0, st)
    o.arrow(A1, d1, st)
    o.fill()
    o.text(at, bearing, just, True, st, text)


def circular(d, st, o):
    O, A, B, L = (np.array(d[k]) for k in ('origin', 'arworg', 'bendorg', 'ldrorg'))
    ln = st['length']
    v = d['dispdist'] if d['dispdist'] != 0 else float(np.linalg.norm(A - O))
    if d['flags'] & 1:
        v *= 2
    v *= st['valscale']
    prefix = ' ' if d.get('dimtext') else ('\u00d8' if d['flags'] & 1 else 'R')
    text = fmt(template(d, st), v, st, prefix)
    # directions as the geometry library gives them: 0 to 2π
    ang = lambda p, q: math.atan2(q[1] - p[1], q[0] - p[0]) % (2 * PI)
    bearing, bg = 0.0, False
    if d['flags'] & 8:
        o.line(A, B)
        o.line(B, L)
        o.arrow(A, ang(B, A), st)
        left = L[0] <= B[0]
        just = {0: (16 if left else 20), 2: (11 if left else 15)}.get(st['vpos'], 10 if left else 9)
        at = L
    else:
        a = ang(O, A)
        o.arrow(A, a, st)
        end = O
        if d['flags'] & 1:
            end = 2 * O - A
            o.arrow(end, a + PI, st)
        o.line(A, end)
        at = (A + end) / 2
        just = {0: 18, 2: 13}.get(st['vpos'], 4)
        bg = just == 4
        if st['dflags'] & 0x10:
            bearing = a
    o.fill()
    o.text(at, bearing, just, bg, st, text)
    if st['tolfmt'] == 4:
        o.box(at, st, o.width(st, text))
    if st['dflags'] & 0x300:
        m = 0.75 * ln
        o.line(O - [m, 0], O + [m, 0])
        o.line(O - [0, m], O + [0, m])
    if st['dflags'] & 0x200:
        g, r = 1.5 * ln, float(np.linalg.norm(O - A)) + ln
        for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1)):
            u = np.array([dx, dy], dtype=float)
            o.line(O + u * g, O + u * r)


def ordinate(d, st, o):
    O, b, orglen = np.array(d['origin']), d['bearing'], d['orglen']
    g = -st['ldrofst'] if orglen < 0 else st['ldrofst']
    if b == 0:
        bearing, just = f32(PI / 2), (3 if orglen < 0 else 5)
    else:
        bearing, just = 0.0, (5 if orglen < 0 else 3)
    o.line(O, O + n(b + PI / 2) * (orglen - g))
    o.fill()
    o.text(O + n(b - PI / 2) * g, bearing, just, False, st, fmt(st['fmttext'], 0.0, st))
    for off, ln in d['odsets']:
        F = O + n(b) * off
        o.line(F, F + n(b + PI / 2) * (ln - g))
        o.text(F + n(b - PI / 2) * g, bearing, just, False, st, fmt(st['fmttext'], abs(off), st))


KINDS = {'linear': linear, 'angular': angular, 'circular': circular, 'ordinate': ordinate}


def draw(kind, d, st, font=True):
    o = Out(font)
    extra = KINDS[kind](d, st, o)
    return o.prims, extra


def lines(prims):
    for kind, vals, text in prims:
        s = kind + ' ' + ' '.join(repr(float(v)) for v in vals)
        if text is not None:
            s += ' | ' + ' '.join(str(ord(c)) for c in text)
        yield s

#!/usr/bin/python3
"""Reference reader of stroke (".fnt") and shape (".shx") fonts, written from
the formats' descriptions, for the font tests.

usage: font_oracle.py <font file> <height> <code> [<code> ...]

Prints the primitives that drawing the codes as one text at the origin, angle
0, justification 0 sends, one a line:
  L x0 y0 x1 y1          a line
  A cx cy r start sweep  an arc (stroke fonts)
  P n x0 y0 ... xn yn    a polyline (shape-font arcs)
and last "W width", the measured width.
"""
import math
import struct
import sys

TURN = 6.283185307 * 0.00390625


def fmt(v):
    return "%.9f" % v


def stroke_font(data, height, codes, out):
    if len(data) < 768:
        out.append("W " + fmt(0))
        return
    adv = data[0:256]
    offs = struct.unpack_from("<256H", data, 256)
    if offs[0] + 14 > len(data):
        out.append("W " + fmt(0))
        return
    hdr = struct.unpack_from("<7h", data, offs[0])
    s = height / hdr[0] if hdr[0] else 0.0
    width = sum(hdr[4] + adv[c if c < 256 else 42] for c in codes) * s
    drawmap = {176: 248, 177: 241, 178: 253, 179: 254, 216: 237, 248: 237}
    pen = 0.0
    for c in codes:
        g = drawmap.get(c, 42 if c > 255 else c)
        pos = offs[g]
        prev = (pen, 0.0)
        while pos < len(data):
            xb = data[pos]
            if xb == 0xFF or pos + 2 > len(data):
                break
            yb = data[pos + 1]
            x = (xb & 0x7F) * s + pen
            y = ((yb & 0x7F) - hdr[2]) * s
            if yb & 0x80:
                if pos + 5 > len(data):
                    break
                r, t0, t1 = data[pos + 2], data[pos + 3], data[pos + 4]
                start = t0 * TURN
                sweep = t1 * TURN - start
                if sweep <= 0:
                    sweep += 6.283185307
                out.append("A " + " ".join(fmt(v) for v in (x, y, r * s, start, sweep)))
                pos += 5
                continue
            if xb & 0x80:
                out.append("L " + " ".join(fmt(v) for v in (prev[0], prev[1], x, y)))
            prev = (x, y)
            pos += 2
        pen += (adv[g] + hdr[4]) * s
    out.append("W " + fmt(width))


DIRS = [(2, 0), (2, 1), (2, 2), (1, 2), (0, 2), (-1, 2), (-2, 2), (-2, 1),
        (-2, 0), (-2, -1), (-2, -2), (-1, -2), (0, -2), (1, -2), (2, -2), (2, -1)]


def s8(b):
    return b - 256 if b > 127 else b


class ShapeFont:
    def __init__(self, data):
        self.data = data
        self.progs = {}
        self.adv = [0] * 256
        self.above = 0
        self.loaded = False
        if len(data) < 12 or 0x1A not in data:
            return
        form = chr(data[11])
        pos = data.index(0x1A) + 1
        self.unifont = form in "Uu"
        if self.unifont:
            if pos + 6 > len(data):
                return
            dlen = struct.unpack_from("<H", data, pos + 4)[0]
            desc = data[pos + 6:pos + 6 + dlen]
            z = desc.find(0)
            if z < 0 or z + 6 > len(desc):
                return
            self.above = desc[z + 1]
            pos += 6 + dlen
            if pos > len(data):
                return
            self.loaded = True
            while len(data) - pos >= 4:
                num, ln = struct.unpack_from("<HH", data, pos)
                pos += 4
                body = data[pos:pos + ln]
                pos += min(ln, len(data) - pos)
                self.keep(num, body)
        elif form in "Ss":
            if pos + 6 > len(data):
                return
            n = struct.unpack_from("<H", data, pos + 4)[0]
            pos += 6
            if pos + 4 * n > len(data):
                return
            index = [struct.unpack_from("<HH", data, pos + 4 * i) for i in range(n)]
            pos += 4 * n
            self.loaded = True
            for num, ln in index:
                if pos >= len(data):
                    break
                body = data[pos:pos + ln]
                pos += min(ln, len(data) - pos)
                if num == 0:
                    z = body.find(0)
                    if z >= 0 and z + 1 < len(body):
                        self.above = body[z + 1]
                self.keep(num, body)

    def keep(self, num, body):
        num = {256: 176, 257: 177, 258: 248}.get(num, num)
        if num > 255:
            return
        z = body.find(0)
        if z < 0:
            return
        prog = body[z + 1:]
        if not prog:
            return
        self.progs[num] = prog
        if num:
            self.out = None
            self.sx = self.sy = 1.0
            self.pen = [0.0, 0.0]
            self.adv[num] = int(self.run(num, 0))

    def line(self, x, y):
        if self.down and self.out is not None:
            self.out.append("L " + " ".join(fmt(v) for v in (self.cur[0], self.cur[1], x, y)))
        self.cur = [x, y]

    def arc(self, cx, cy, r, start, sweep):
        k = self.hy / self.hx if self.hx else 1.0
        pts = [tuple(self.cur)]
        for i in range(1, 64):
            a = start + sweep * i / 63
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a) * k))
        if self.down and self.out is not None:
            self.out.append("P 64 " + " ".join(fmt(v) for p in pts for v in p))
        self.cur = list(pts[-1])

    def octant(self, radius, o, so, eo):
        first = (o >> 4) & 7
        count = (o & 7) or 8
        d = -1.0 if o & 0x80 else 1.0
        q = 1.570796327 * 0.5
        start = d * q * (so / 256.0) + first * q
        end = first * q + d * count * q
        if eo:
            end -= d * q * (1.0 - eo / 256.0)
        k = self.hy / self.hx if self.hx else 1.0
        cx = self.cur[0] - radius * math.cos(start)
        cy = self.cur[1] - radius * math.sin(start) * k
        self.arc(cx, cy, radius, start, end - start)

    def run(self, c, depth):
        if c > 255:
            c = 42
        if c == 216:
            c = 248
        prog = self.progs.get(c)
        if not prog:
            return 0.0
        self.down = True
        execute = True
        self.cur = list(self.pen)
        self.hx, self.hy = self.sx / 2, self.sy / 2
        stack = []
        i = 0

        def rd():
            nonlocal i
            if i >= len(prog):
                raise EOFError
            i += 1
            return prog[i - 1]

        try:
            while True:
                b = rd()
                if b == 0:
                    adv = self.cur[0] - self.pen[0]
                    self.pen[0] = self.cur[0]
                    return adv
                ex = execute
                execute = True
                if b >= 16:
                    n, d = b >> 4, b & 15
                    if ex:
                        self.line(self.cur[0] + n * DIRS[d][0] * self.hx, self.cur[1] + n * DIRS[d][1] * self.hy)
                elif b == 1:
                    if ex:
                        self.down = True
                elif b == 2:
                    if ex:
                        self.down = False
                elif b in (3, 4):
                    n = rd()
                    if ex and n:
                        f = 1.0 / n if b == 3 else float(n)
                        self.hx *= f
                        self.hy *= f
                elif b == 5:
                    if ex and len(stack) < 32:
                        stack.append(tuple(self.cur))
                elif b == 6:
                    if ex and stack:
                        self.cur = list(stack.pop())
                elif b == 7:
                    n = rd()
                    if self.unifont:
                        n = (n << 8) | rd()
                    if ex and depth + 1 < 16:
                        pen = list(self.pen)
                        self.run({256: 176, 257: 177, 258: 248}.get(n, n), depth + 1)
                        left = self.pen[0]
                        self.pen = pen
                        self.cur = [left, pen[1]]
                elif b == 8:
                    dx, dy = s8(rd()), s8(rd())
                    if ex:
                        self.line(self.cur[0] + dx * 2 * self.hx, self.cur[1] + dy * 2 * self.hy)
                elif b == 9:
                    while True:
                        dx, dy = s8(rd()), s8(rd())
                        if dx == 0 and dy == 0:
                            break
                        if ex:
                            self.line(self.cur[0] + dx * 2 * self.hx, self.cur[1] + dy * 2 * self.hy)
                elif b == 10:
                    r, o = rd(), rd()
                    if ex:
                        self.octant(r * 2 * self.hx, o, 0, 0)
                elif b == 11:
                    so, eo, rh, rl, o = rd(), rd(), rd(), rd(), rd()
                    if ex:
                        self.octant((rh * 256 + rl) * 2 * self.hx, o, so, eo)
                elif b == 12:
                    rd(), rd(), rd()
                    if ex:
                        raise NotImplementedError("bulge arcs are not in the oracle's fonts")
                elif b == 13:
                    while True:
                        dx, dy = s8(rd()), s8(rd())
                        if dx == 0 and dy == 0:
                            break
                        rd()
                        if ex:
                            raise NotImplementedError("bulge arcs are not in the oracle's fonts")
                elif b == 14:
                    if ex:
                        execute = False
        except EOFError:
            return 0.0


def shape_font(data, height, codes, out):
    f = ShapeFont(data)
    if not f.loaded:
        out.append("W " + fmt(0))
        return
    s = height / f.above if f.above else 0.0
    width = sum(f.adv[c if c < 256 else 42] for c in codes) * s
    f.out = out
    f.sx = f.sy = s
    f.pen = [0.0, 0.0]
    for c in codes:
        f.run(c, 0)
    out.append("W " + fmt(width))


def main():
    path, height = sys.argv[1], float(sys.argv[2])
    codes = [int(a) for a in sys.argv[3:]]
    data = open(path, "rb").read()
    out = []
    if path.lower().endswith(".fnt"):
        stroke_font(data, height, codes, out)
    else:
        shape_font(data, height, codes, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reference for the fill-area builder, written from its description alone:
collects closed contours and open paths as rings of entries, joins the open
paths by always taking the first free end in entry order and the nearest later
free end (first found on equal distances), and lists what stroking, filling
and the bounds give back.

Input on stdin, one command a line:
  case NAME
  add KIND N x y [z] ...   KIND: P2 / P3 (closed 2-D / 3-D), O2 / O3 (open)
  join | reset
  end                      prints the results of the case
Output per case: "case NAME", then "L x1 y1 z1 x2 y2 z2" per stroked edge,
"V x y z" per path vertex and "C" per closed contour of the fill, then
"B l t r b" or "B none", then "end". Numbers are Python reprs.
"""
import math
import sys

import numpy as np

VERTEX, D3, HEAD, START, END = 0x20, 0x40, 0x80, 0x400, 0x800
FREE = START | END


class Builder:
    def __init__(self):
        self.reset()

    def reset(self):
        self.x, self.y, self.z = [], [], []
        self.nxt, self.prv, self.fl = [], [], []
        self.open = False

    def add(self, pts, is3d, closed):
        old = len(self.x)
        n = len(pts)
        for k, p in enumerate(pts):
            self.x.append(p[0])
            self.y.append(p[1])
            self.z.append(p[2] if is3d else 0.0)
            self.nxt.append(old + k + 1)
            self.prv.append(old + k - 1)
            self.fl.append(VERTEX | (D3 if is3d else 0))
        last = old + n - 1
        self.nxt[last] = old
        self.prv[old] = last
        if closed:
            self.fl[old] |= HEAD
        else:
            self.fl[old] |= START
            self.fl[last] |= END
            self.open = True

    def reverse(self, c):
        k = c
        while True:
            self.nxt[k], self.prv[k] = self.prv[k], self.nxt[k]
            f = self.fl[k] & FREE
            if f and f != FREE:
                self.fl[k] = (self.fl[k] & ~FREE) | (f ^ FREE)
            k = self.prv[k]
            if k == c:
                break

    def join(self):
        n = len(self.x)
        if not self.open or n == 0:
            return
        X, Y, Z = np.array(self.x), np.array(self.y), np.array(self.z)
        while True:
            free = [k for k in range(n) if self.fl[k] & FREE]
            if not free:
                break
            i = free[0]
            if i == n - 1:
                break
            later = np.array(free[1:], dtype=np.int64)
            if len(later) == 0:
                break
            # Dist2Pts3: sqrt(dx*dx + dy*dy + dz*dz), left to right.
            dx = X[later] - X[i]
            dy = Y[later] - Y[i]
            dz = Z[later] - Z[i]
            d = np.sqrt(dx * dx + dy * dy + dz * dz)
            c = int(later[int(np.argmin(d))])  # argmin: the first of equal minima
            if c == self.prv[i] or self.prv[c] == i:
                self.fl[i] = (self.fl[i] & ~FREE) | HEAD
                self.fl[c] &= ~FREE
                continue
            fi, fc = self.fl[i] & FREE, self.fl[c] & FREE
            # A one-point path (both flags) takes the role the other end leaves it.
            i_start = bool(fc & END) if fi == FREE else fi == START
            if fi != FREE and fc != FREE and (fc == START) == i_start:
                self.reverse(c)
            if i_start:
                o, t = self.prv[i], self.nxt[c]
                self.prv[i] = c
                self.nxt[c] = i
                self.nxt[o] = t
                self.prv[t] = o
                first, last = t, o
            else:
                o, t = self.nxt[i], self.prv[c]
                self.nxt[i] = c
                self.prv[c] = i
                self.prv[o] = t
                self.nxt[t] = o
                first, last = o, t
            self.fl[i] &= ~FREE
            self.fl[c] &= ~FREE
            self.fl[first] = (self.fl[first] & ~FREE) | START
            self.fl[last] = (self.fl[last] & ~FREE) | END
        self.open = False

    def pt(self, k):
        return (self.x[k], self.y[k], self.z[k])

    def rings(self):
        for h in range(len(self.x)):
            if self.fl[h] & HEAD:
                ring, k = [], h
                while True:
                    ring.append(k)
                    k = self.nxt[k]
                    if k == h:
                        break
                yield h, ring

    def results(self, out):
        for h, ring in self.rings():
            for k in ring:
                if self.fl[k] & VERTEX and self.fl[self.nxt[k]] & VERTEX:
                    out.append("L " + " ".join(repr(v) for v in self.pt(k) + self.pt(self.nxt[k])))
        for h, ring in self.rings():
            for k in ring:
                p, q = self.pt(k), self.pt(self.nxt[k])
                if not all(abs(a - b) < 1e-9 for a, b in zip(p, q)):
                    out.append("V " + " ".join(repr(v) for v in p))
            out.append("V " + " ".join(repr(v) for v in self.pt(h)))
            out.append("C")
        xs = [self.x[k] for h, ring in self.rings() for k in ring]
        ys = [self.y[k] for h, ring in self.rings() for k in ring]
        if xs:
            out.append("B %r %r %r %r" % (min(xs), max(ys), max(xs), min(ys)))
        else:
            out.append("B none")


def main():
    b = Builder()
    out = []
    for line in sys.stdin:
        w = line.split()
        if not w:
            continue
        if w[0] == "case":
            b.reset()
            out.append(line.strip())
        elif w[0] == "add":
            kind, n = w[1], int(w[2])
            dim = 3 if kind[1] == "3" else 2
            v = [float(t) for t in w[3:]]
            pts = [tuple(v[k * dim:(k + 1) * dim]) for k in range(n)]
            b.add(pts, dim == 3, kind[0] == "P")
        elif w[0] == "join":
            b.join()
        elif w[0] == "reset":
            b.reset()
        elif w[0] == "end":
            b.results(out)
            out.append("end")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

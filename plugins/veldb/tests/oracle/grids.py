"""The grids' rules as the drawing database describes them, checked against
the cases our C++ printed: snapping with the ortho constraint, the lines of
the rectangular grid, and the hexagonal grid's derived cell values.

Reads lines on standard input; prints "ok N" or the first disagreement.
Written from the description of the grids, not from our C++.

  snap SX SY SZ NSNAP SQUARE TRI SNAPON ORTHO ORTHOOK LX LY LZ PX PY PZ DIM -> ANS QX QY QZ
  draw DX DY NMAJOR AUTO BK MINOR MAJOR SHOWN PIXEL XMIN YMIN XMAX YMAX -> COUNT [C X1 Y1 X2 Y2]*
  hex W H VERTICAL -> V1 .. V9
"""
import math
import sys

TOL = 1e-9


def rnd(value, step):
    # a multiple of step, the nearest one (the cases have no ties)
    if step == 0:
        return value
    return round(value / step) * step


def round_down(value, step):
    # the multiple of |step| next to the value towards zero
    s = abs(step)
    return math.copysign(math.floor(abs(value) / s) * s, value) if value != 0 else 0.0


def derived(gx, gy, gz, nsnap, square, tri):
    if nsnap == 0:
        nsnap = 1
    if square:
        gy = gz = gx
    if tri:
        gy = 0.866025403 * gx
    return gx / nsnap, gy / nsnap, gz / nsnap


def snap(f):
    gx, gy, gz = map(float, f[0:3])
    nsnap, square, tri, snapon, ortho, orthook = map(int, f[3:9])
    last = list(map(float, f[9:12]))
    p = list(map(float, f[12:15]))
    dim = int(f[15])
    sx, sy, sz = derived(gx, gy, gz, nsnap, square, tri)
    ans = 0
    if snapon:
        p[0], p[1] = rnd(p[0], sx), rnd(p[1], sy)
        if dim == 3:
            p[2] = rnd(p[2], sz)
        ans = 1
    if orthook and ortho:
        d = [abs(last[i] - p[i]) for i in range(3)]
        if dim == 2:
            keep = 0 if d[0] > d[1] else 1
        else:
            # x only when strictly larger than y; against z a tie keeps z
            if d[0] > d[1]:
                keep = 0 if d[0] > d[2] else 2
            else:
                keep = 1 if d[1] > d[2] else 2
        for i in range(dim):
            if i != keep:
                p[i] = last[i]
        ans = 1
    return [ans] + p


def draw(f):
    dx, dy = float(f[0]), float(f[1])
    nmajor, auto = int(f[2]), int(f[3])
    bk, minor, major = (int(x, 16) for x in f[4:7])
    shown = int(f[7])
    pixel = float(f[8])
    xmin, ymin, xmax, ymax = map(float, f[9:13])
    if auto:
        c = ~bk & 0xFFFFFF
        minor, major = c | 0x28000000, c | 0x60000000
    if nmajor == 0:
        nmajor = 999999
    if not shown or dx < 4 * pixel or dy < 4 * pixel:
        return []
    x0 = round_down(xmin - dx, dx)
    y0 = round_down(ymin - dy, dy)
    lines = []

    def colour(v, step):
        if nmajor < 0:
            return minor
        i = int(abs(v / step) + 0.5)
        return major if i % nmajor == 0 else minor

    y = y0
    while y <= ymax:
        lines.append((colour(y, dy), x0, y, xmax, y))
        y += dy
    x = x0
    while x <= xmax:
        lines.append((colour(x, dx), x, y0, x, ymax))
        x += dx
    return lines


def hexcells(f):
    w, h, vertical = float(f[0]), float(f[1]), int(f[2])
    s = math.sin(1.047197551)
    if vertical:
        return [w, s * w, 0.5 * w, 0.5 * w, 0.25 * w, 0.5 * w, 0.25 * h, 0.375 * h, 0.375 * h]
    return [1.5 * w, 0.5 * w, 0.75 * w, 0.25 * w, 0.375 * w, 0.375 * w, 0.5 * h, 0.25 * h, 0.5 * h]


def close(a, b):
    return abs(a - b) <= TOL * max(1.0, abs(a), abs(b))


def main():
    n = 0
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        left, right = line.split("->")
        f = left.split()
        got = right.split()
        kind = f[0]
        if kind == "snap":
            want = snap(f[1:])
            ok = int(got[0]) == want[0] and all(close(float(g), w) for g, w in zip(got[1:], want[1:]))
        elif kind == "draw":
            want = draw(f[1:])
            count = int(got[0])
            rest = got[1:]
            ok = count == len(want)
            for i in range(min(count, len(want))):
                c, *xy = rest[5 * i:5 * i + 5]
                wc, *wxy = want[i]
                ok = ok and int(c, 16) == wc and all(close(float(a), b) for a, b in zip(xy, wxy))
        elif kind == "hex":
            want = hexcells(f[1:])
            ok = len(got) == 9 and all(close(float(g), w) for g, w in zip(got, want))
        else:
            ok = False
            want = "unknown case"
        if not ok:
            print("disagree:", line, "want", want)
            sys.exit(1)
        n += 1
    print("ok", n)


main()

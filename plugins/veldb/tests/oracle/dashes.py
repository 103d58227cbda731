"""The dash walks of line styles as the drawing database describes them,
checked against the walks our C++ printed. Each input line:

  bits A B PATTERN SCALE DPI PIXEL L -> t1 p1 t2 p2 ...
  segs SCALE L V1,V2,... -> t1 p1 t2 p2 ...

where ti is the position after the i-th call and pi its pen answer, until
t reaches 1. Prints "ok N" or the first disagreement. Written from the
description of the walks, not from our C++.
"""
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def bits_walk(a, b, pattern, scale, dpi, pixel, length):
    if pattern == 0:
        return [(1.0, 0)]
    out = []
    step = dpi * scale * pixel / (a * b * length)
    used = [(pattern >> (31 - i)) & 1 for i in range(b)]
    # the walk steps through the B most significant bits, over and over
    pos = 0
    t = 0.0
    while t < 1:
        pen = used[pos]
        if all(u == pen for u in used):
            out.append((1.0, pen))
            break
        k = 0
        while used[pos] == pen:
            k += 1
            pos = (pos + 1) % b
        t = min(1.0, t + k * step)
        out.append((t, pen))
    return out


def segs_walk(scale, length, values):
    out = []
    t = 0.0
    if not values:
        return [(1.0, 1)]
    i = 0
    pen = 1
    while True:
        if i >= len(values):
            i = 0
            pen = 1
        step = f32(f32(f32(values[i]) * f32(scale)) / f32(length))
        i += 1
        if step <= 0 or step >= 1 - t:
            out.append((1.0, pen))
            return out
        t += step
        out.append((t, pen))
        pen = 1 - pen


def close(a, b):
    return abs(a - b) <= 1e-6


def main():
    n = 0
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        left, right = line.split('->')
        f = left.split()
        got = right.split()
        got = [(float(got[i]), int(got[i + 1])) for i in range(0, len(got), 2)]
        if f[0] == 'bits':
            want = bits_walk(int(f[1]), int(f[2]), int(f[3], 16), float(f[4]), float(f[5]), float(f[6]),
                             float(f[7]))
        else:
            values = [float(v) for v in (f[3] if len(f) > 3 else '').split(',') if v]
            want = segs_walk(float(f[1]), float(f[2]), values)
        ok = len(got) == len(want) and all(close(g[0], w[0]) and g[1] == w[1] for g, w in zip(got, want))
        if not ok:
            print('disagree:', line, 'want', want)
            sys.exit(1)
        n += 1
    print('ok', n)


main()

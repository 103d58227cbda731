# Where two drawing entities meet in the XY plane, worked out independently
# as the peer of the engine's intersection functions.
#
# Input, one case a line: "A ; B ; nx ny", each entity one of
#   line x1 y1 x2 y2 | path x y x y ... | polygon x y ... | circle cx cy r
#   arc cx cy r start sweep | ellipse ...   (anything else meets nothing)
# Output, one line a case: "P n x y x y ... ; T n t t ... ; N found x y",
# the points sorted by (x, y); T is "T null" when the two do not meet.
#
# The pair is taken in the order of the class codes (line 2, path 3,
# polygon 4, circle 6, arc 7; the first argument on equal codes). Segments
# and arcs include their ends. A path contributes at most one point a
# segment (the cases hold no segment that meets twice). Parameters are those
# of the first argument: a line's projection parameter, a circle's angle
# from the x axis as a fraction of a turn, an arc's angle past its start as
# a fraction of its sweep; paths give none.
import math
import sys

EPS = 1e-9
CODES = {"line": 2, "path": 3, "polygon": 4, "circle": 6, "arc": 7}


def parse(text):
    f = text.split()
    kind, v = f[0], [float(x) for x in f[1:]]
    if kind == "line":
        return (kind, ((v[0], v[1]), (v[2], v[3])))
    if kind in ("path", "polygon"):
        return (kind, [(v[i], v[i + 1]) for i in range(0, len(v), 2)])
    if kind == "circle":
        return (kind, ((v[0], v[1]), v[2]))
    if kind == "arc":
        return (kind, ((v[0], v[1]), v[2], v[3], v[4]))
    return (kind, None)


def seg_seg(a, b):
    (x1, y1), (x2, y2) = a
    (x3, y3), (x4, y4) = b
    dx1, dy1, dx2, dy2 = x2 - x1, y2 - y1, x4 - x3, y4 - y3
    den = dx1 * dy2 - dy1 * dx2
    if abs(den) < 1e-12:
        return []
    t = ((x3 - x1) * dy2 - (y3 - y1) * dx2) / den
    u = ((x3 - x1) * dy1 - (y3 - y1) * dx1) / den
    if -EPS <= t <= 1 + EPS and -EPS <= u <= 1 + EPS:
        return [(x1 + t * dx1, y1 + t * dy1)]
    return []


def circle_line(c, r, seg):
    (x1, y1), (x2, y2) = seg
    dx, dy = x2 - x1, y2 - y1
    a = dx * dx + dy * dy
    if a == 0:
        return []
    fx, fy = x1 - c[0], y1 - c[1]
    b = 2 * (fx * dx + fy * dy)
    cc = fx * fx + fy * fy - r * r
    disc = b * b - 4 * a * cc
    if disc < 0:
        return []
    s = math.sqrt(disc)
    ts = sorted({(-b - s) / (2 * a), (-b + s) / (2 * a)})
    return [(x1 + t * dx, y1 + t * dy) for t in ts if -EPS <= t <= 1 + EPS]


def circle_circle(c1, r1, c2, r2):
    d = math.hypot(c2[0] - c1[0], c2[1] - c1[1])
    if d == 0 or d > r1 + r2 or d < abs(r1 - r2):
        return []
    a = (r1 * r1 - r2 * r2 + d * d) / (2 * d)
    h = math.sqrt(max(r1 * r1 - a * a, 0.0))
    ux, uy = (c2[0] - c1[0]) / d, (c2[1] - c1[1]) / d
    mx, my = c1[0] + a * ux, c1[1] + a * uy
    if h == 0:
        return [(mx, my)]
    return [(mx - h * uy, my + h * ux), (mx + h * uy, my - h * ux)]


def arc_frac(arc, p):
    c, r, start, sweep = arc
    ang = math.atan2(p[1] - c[1], p[0] - c[0])
    if sweep >= 0:
        rel = (ang - start) % (2 * math.pi)
        return rel / sweep if sweep else None
    rel = (start - ang) % (2 * math.pi)
    return rel / -sweep


def on_arc(arc, p):
    f = arc_frac(arc, p)
    if f is None:
        return False
    if f <= 1 + EPS:
        return True
    # just below the start, within rounding
    return abs(f * abs(arc[3]) - 2 * math.pi) < 1e-9


def segments(nodes):
    return [(nodes[i - 1], nodes[i]) for i in range(1, len(nodes))]


def meet(a, b):
    ka, ga = a
    kb, gb = b
    if ka == "line":
        if kb == "line":
            return seg_seg(ga, gb)
        if kb in ("path", "polygon"):
            out = []
            for s in segments(gb):
                out += seg_seg(s, ga)[:1]
            return out
        if kb == "circle":
            return circle_line(gb[0], gb[1], ga)
        if kb == "arc":
            return [p for p in circle_line(gb[0], gb[1], ga) if on_arc(gb, p)]
    if ka in ("path", "polygon"):
        out = []
        for s in segments(ga):
            if kb in ("path", "polygon"):
                hits = []
                for o in segments(gb):
                    hits += seg_seg(o, s)
            elif kb == "circle":
                hits = circle_line(gb[0], gb[1], s)
            elif kb == "arc":
                hits = [p for p in circle_line(gb[0], gb[1], s) if on_arc(gb, p)]
            else:
                hits = []
            out += hits[:1]
        return out
    if ka == "circle":
        if kb == "circle":
            return circle_circle(ga[0], ga[1], gb[0], gb[1])
        if kb == "arc":
            return [p for p in circle_circle(ga[0], ga[1], gb[0], gb[1]) if on_arc(gb, p)]
    if ka == "arc" and kb == "arc":
        return [p for p in circle_circle(ga[0], ga[1], gb[0], gb[1]) if on_arc(ga, p) and on_arc(gb, p)]
    return []


def param(e, p):
    k, g = e
    if k == "line":
        (x1, y1), (x2, y2) = g
        dx, dy = x2 - x1, y2 - y1
        return ((p[0] - x1) * dx + (p[1] - y1) * dy) / (dx * dx + dy * dy)
    if k == "circle":
        return (math.atan2(p[1] - g[0][1], p[0] - g[0][0]) % (2 * math.pi)) / (2 * math.pi)
    if k == "arc":
        return arc_frac(g, p)
    return None


for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    ta, tb, tn = [x.strip() for x in line.split(";")]
    a, b = parse(ta), parse(tb)
    near = [float(x) for x in tn.split()]
    if a[1] is None or b[1] is None or a[0] not in CODES or b[0] not in CODES:
        pts = []
    elif CODES[b[0]] < CODES[a[0]]:
        pts = meet(b, a)
    else:
        pts = meet(a, b)
    out = "P %d" % len(pts) + "".join(" %.17g %.17g" % p for p in sorted(pts))
    if pts:
        ts = sorted(t for t in (param(a, p) for p in pts) if t is not None)
        out += " ; T %d" % len(ts) + "".join(" %.17g" % t for t in ts)
        best = None
        for p in pts:
            d = math.hypot(p[0] - near[0], p[1] - near[1])
            if best is None or d < best[0]:
                best = (d, p)
        out += " ; N 1 %.17g %.17g" % best[1]
    else:
        out += " ; T null ; N 0"
    print(out)

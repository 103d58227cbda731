// Geometry answers of the built families judged by numpy: nearest points on
// lines, paths, polygons, circles and arcs, and which entities a 1920 x 1080
// view draws and which it leaves out as lying outside it.
#include <cmath>
#include <numbers>
#include <sstream>

#include "entities/VelCircles.h"
#include "entities/VelLines.h"
#include "entities/VelPaths.h"
#include "tarne.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace vel_geometry_test {

using namespace enttest;

namespace {

constexpr double kPi = std::numbers::pi;

class VelGeometryTest : public EntTest {};

// Every entity is asked for the point nearest to each query point.
TEST_F(VelGeometryTest, NearestPointsAgreeWithNumpy) {
  std::vector<CVelEntity*> ents;
  std::ostringstream in;
  in.precision(17);
  auto* line = Make<CVelLine2>(kClassLine2);
  line->m_line = {{-2, 1}, {6, 5}};
  auto* path = Make<CVelPath2>(kClassPath2);
  const GPOINT2D pp[] = {{0, 0}, {4, 0}, {4, 3}, {9, 7}};
  path->m_nodes.Assign(pp, 4);
  auto* poly = Make<CVelPoly2>(kClassPoly2);
  const GPOINT2D pg[] = {{10, 10}, {14, 10}, {12, 13}, {10, 10}};
  poly->m_nodes.Assign(pg, 4);
  auto* cir = Make<CVelCir2>(kClassCir2);
  cir->m_cir = {{3, -4}, 2.5};
  auto* arc = Make<CVelArc2>(kClassArc2);
  arc->m_arc = {{{-5, 5}, 3}, 0.3, 2.2};
  const GPOINT3D queries[] = {{0, 0, 0},  {5, 5, 0},  {12, 11, 0}, {3, -9, 0},
                              {-5, 9, 0}, {-9, 4, 0}, {-1, 5.5, 0}};
  auto ask = [&](const char* kind, CVelEntity* e) {
    for (const GPOINT3D& q : queries) {
      GPOINT3D out{};
      MSGS_EntGetInfo r{EGI_NEAR_PT, const_cast<GPOINT3D*>(&q), &out};
      ASSERT_TRUE(AsBool(e->Msg(MSG_EntGetInfo, MpPtr(&r)))) << kind;
      in << kind << ' ' << q.x << ' ' << q.y << ' ' << out.x << ' ' << out.y << '\n';
    }
  };
  ask("line", line);
  ask("path", path);
  ask("poly", poly);
  ask("cir", cir);
  ask("arc", arc);
  // The nearest point as the entities define it: a line's foot on the
  // infinite line; a node list's nearest foot that falls within a segment
  // (the first node when none does); a circle's or an arc's point of the
  // circle in the direction of the query, not clamped to the arc.
  const char* script = R"(
import sys
def foot(a, b, q):
    d = b - a
    t = np.dot(q - a, d) / np.dot(d, d)
    return a + t * d, t
def list_near(pts, q):
    best, bd = pts[0], None
    for i in range(len(pts) - 1):
        f, t = foot(pts[i], pts[i + 1], q)
        if 0 <= t <= 1:
            dist = np.sum((f - q) ** 2)
            if bd is None or dist < bd:
                best, bd = f, dist
    return best
def cir_near(c, r, q):
    v = q - c
    return c + r * v / np.linalg.norm(v)
shapes = {
    'line': lambda q: foot(np.array([-2., 1]), np.array([6., 5]), q)[0],
    'path': lambda q: list_near(np.array([[0., 0], [4, 0], [4, 3], [9, 7]]), q),
    'poly': lambda q: list_near(np.array([[10., 10], [14, 10], [12, 13], [10, 10]]), q),
    'cir': lambda q: cir_near(np.array([3., -4]), 2.5, q),
    'arc': lambda q: cir_near(np.array([-5., 5]), 3., q),
}
bad = 0
for line in sys.stdin:
    f = line.split()
    q = np.array([float(f[1]), float(f[2])])
    got = np.array([float(f[3]), float(f[4])])
    want = shapes[f[0]](q)
    if not np.allclose(got, want, rtol=0, atol=1e-9):
        bad += 1
        print('MISMATCH', line.strip(), want)
print('bad', bad)
)";
  std::string out, err;
  ASSERT_TRUE(RunNumpy(script, in.str(), &out, &err)) << err;
  EXPECT_EQ(out, "bad 0\n");
}

// Passes everything to the renderer and counts the outlines it was sent.
class Proxy : public IMObject {
 public:
  explicit Proxy(IMObject* real) : m_real(real) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPArc2 || idMsg == MSG_GPCir2 || idMsg == MSG_GPPoly2 || idMsg == MSG_GPPgon2) ++drawn;
    return m_real->Msg(idMsg, mp);
  }
  void Release() override {}
  int drawn = 0;

 private:
  IMObject* m_real;
};

// The view shows world 0..960 by 0..540 (two pixels a unit); entities wholly
// outside it are left out, the others drawn. numpy decides from the exact
// boxes of the shapes; every case keeps a few units from the edges.
TEST_F(VelGeometryTest, ViewLeavesOutWhatLiesOutsideAsNumpySays) {
  constexpr int32_t kW = 1920, kH = 1080;
  PixelView view(kW, kH, {{0, 0, 0}, {960, 540, 0}, 1, {}});
  IGeoProc* gd = view.gd;

  struct Case {
    int kind;  // 0 arc, 1 circle, 2 path
    double a, b, c, d, e;
  };
  const Case cases[] = {
      {0, 480, 270, 50, 0, 1},            // in the middle
      {0, -20, 270, 10, 0, kPi / 4},      // left of the view, its near side turned away
      {0, -20, 270, 30, -0.5, 1},         // the arc's right side reaches in
      {0, -20, 270, 30, kPi / 2, kPi},    // only its left half: outside
      {0, 480, 580, 35, kPi, kPi},        // the lower half of a circle above the view reaches in
      {0, 480, 580, 35, 0.2, kPi - 0.4},  // its upper part: outside
      {1, 1000, 600, 30, 0, 0},           // beyond the top right corner
      {1, 975, 270, 20, 0, 0},            // crossing the right edge
      {2, -50, -50, -10, 600, 0},         // a path from below left into the view
      {2, -50, -50, -10, -10, 0},         // wholly below left
      {2, 970, 10, 990, 530, 0},          // right of the view
  };
  std::ostringstream in;
  in.precision(17);
  for (const Case& c : cases) {
    Proxy proxy(AsObj(gd));
    auto* gp = reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&proxy));
    CVelEntity* e = nullptr;
    if (c.kind == 0) {
      auto* arc = Make<CVelArc2>(kClassArc2);
      arc->m_arc = {{{c.a, c.b}, c.c}, c.d, c.e};
      e = arc;
    } else if (c.kind == 1) {
      auto* cir = Make<CVelCir2>(kClassCir2);
      cir->m_cir = {{c.a, c.b}, c.c};
      e = cir;
    } else {
      auto* path = Make<CVelPath2>(kClassPath2);
      const GPOINT2D pts[] = {{c.a, c.b}, {c.c, c.d}};
      path->m_nodes.Assign(pts, 2);
      e = path;
    }
    e->Msg(MSG_EntDraw, MpPtr(gp));
    in << c.kind << ' ' << c.a << ' ' << c.b << ' ' << c.c << ' ' << c.d << ' ' << c.e << ' ' << proxy.drawn
       << '\n';
  }

  const char* script = R"(
import sys
def arc_box(cx, cy, r, st, sw):
    angs = [st, st + sw] + [k * np.pi / 2 for k in range(-4, 9) if 0 <= (k * np.pi / 2 - st) <= sw]
    xs = [cx + r * np.cos(a) for a in angs]
    ys = [cy + r * np.sin(a) for a in angs]
    return min(xs), min(ys), max(xs), max(ys)
bad = 0
for line in sys.stdin:
    f = line.split()
    k = int(f[0]); a, b, c, d, e = map(float, f[1:6]); drawn = int(f[6])
    if k == 0:
        box = arc_box(a, b, c, d, e)
    elif k == 1:
        box = (a - c, b - c, a + c, b + c)
    else:
        box = (min(a, c), min(b, d), max(a, c), max(b, d))
    inside = box[2] >= 0 and box[0] <= 960 and box[3] >= 0 and box[1] <= 540
    if inside != (drawn > 0):
        bad += 1
        print('MISMATCH', line.strip(), box)
print('bad', bad)
)";
  std::string out, err;
  ASSERT_TRUE(RunNumpy(script, in.str(), &out, &err)) << err;
  EXPECT_EQ(out, "bad 0\n");
}

}  // namespace

}  // namespace vel_geometry_test
